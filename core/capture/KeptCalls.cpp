/*
 * Moves each call's capture into the Calls folder under a name built from its local time, lists
 * those names oldest first, and keeps articles already read from being filed twice.
 * keepCallCapture makes the names, and isKeptCallName, keptCallBefore and numberOf take the same
 * form apart again, so a change to one needs the others changed too. For the filter, RememberFiled
 * fills a FiledArticles during one reading and SkipFiled consults it during a later one. Both work
 * through the reader's single admit slot, so their lifetimes on one reader must not overlap.
 */
#include "core/capture/KeptCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/outline/ArticleStore.h"
#include "core/settings/SideFiles.h"
#include "core/text/TextFile.h"

namespace mirview {

namespace {

constexpr std::size_t kStampBytes = 15;  // YYYYMMDD-HHMMSS
constexpr std::string_view kLogEnd = ".log";
// Before the number of a second call in the same second: it sorts after ".", so names sort in
// call order as names.
constexpr char kNumberMark = '_';

// False for empty text, which lets isKeptCallName refuse a bare "_" before it looks at the
// number's first digit.
bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool endsWithLogNoCase(std::string_view name) {
    if (name.size() < kLogEnd.size()) return false;
    const std::string_view end = name.substr(name.size() - kLogEnd.size());
    return std::equal(end.begin(), end.end(), kLogEnd.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
}

// The "_N" of a name: 1 for none. The name has the form of a kept capture.
std::string_view numberOf(std::string_view name) {
    // Both subtractions are unsigned, so a name shorter than stamp and ending must not get here.
    // "20240102-030405_12.log" has 22 bytes: 22 - 15 - 4 leaves the 3 bytes "_12", and the result
    // is "12".
    const std::string_view middle = name.substr(kStampBytes, name.size() - kStampBytes - kLogEnd.size());
    return middle.empty() ? std::string_view("1") : middle.substr(1);
}

}  // namespace

std::string keptCallsDir(const std::string& programDir) { return programDir + kKeptCallsFolder + "/"; }

std::string keptCallName(std::time_t when, int nth) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = stamp;
    if (nth > 1) name += kNumberMark + std::to_string(nth);
    return name + ".log";
}

std::string keepCallCapture(const std::string& capturePath, const std::string& programDir, std::time_t when) {
    const std::string dir = keptCallsDir(programDir);
    // A folder left by an earlier call gives EEXIST, which is no failure. Only the last level is
    // made: the program directory itself must exist.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) throw FileError(dir, "フォルダを作成できません");
    const std::string from = resolveNoCase(capturePath);
    // Ends at the first free number: with the plain name and "_2" taken, nth reaches 3 and the
    // capture becomes "_3".
    for (int nth = 1;; ++nth) {
        std::string to = dir + keptCallName(when, nth);
        // A name already taken is never overwritten: link() refuses it where rename() would not.
        if (::link(from.c_str(), to.c_str()) == 0) {
            // Until this succeeds the same data has both names, so the capture is at no moment
            // without one.
            if (::unlink(from.c_str()) != 0) throw FileError(from, "ファイルを移動できません");
            return to;
        }
        if (errno == EEXIST) continue;
        // Only these errors mean that a link is impossible here though a copy may work. Anything
        // else, such as a missing capture, would fail for every number, so it ends the loop by
        // throwing.
        if (errno != EXDEV && errno != EPERM && errno != ENOTSUP) throw FileError(to, "ファイルを作成できません");
        // Another file system, or one without hard links: copy, then remove the original.
        if (existsNoCase(to)) continue;
        // The order protects the capture: read whole, written whole under the new name, and only
        // then removed. An exception on the way leaves the original in place.
        const std::optional<Bytes> content = readFileBytes(from);
        if (!content) throw FileError(from, "ファイルを開けません");
        writeFileAtomic(to, *content);
        if (::unlink(from.c_str()) != 0) throw FileError(from, "ファイルを移動できません");
        return to;
    }
}

bool isKeptCallName(std::string_view name) {
    // The length test stands first because the fixed positions read below exist only in a name of
    // at least 19 bytes.
    if (name.size() < kStampBytes + kLogEnd.size() || !endsWithLogNoCase(name)) return false;
    // Digits are tested, not the calendar: "99999999-999999.log" passes too.
    if (!allDigits(name.substr(0, 8)) || name[8] != '-' || !allDigits(name.substr(9, 6))) return false;
    const std::string_view middle = name.substr(kStampBytes, name.size() - kStampBytes - kLogEnd.size());
    if (middle.empty()) return true;
    // "_2" on: a first call of its second has no number.
    const std::string_view number = middle.substr(1);
    return middle[0] == kNumberMark && allDigits(number) && number[0] != '0' && number != "1";
}

bool keptCallBefore(std::string_view a, std::string_view b) {
    const std::string_view stampA = a.substr(0, kStampBytes);
    const std::string_view stampB = b.substr(0, kStampBytes);
    // The stamps have a fixed width with the largest unit first, so comparing bytes compares
    // times.
    if (stampA != stampB) return stampA < stampB;
    // Numbers without leading zeros: the shorter is the smaller.
    const std::string_view numberA = numberOf(a);
    const std::string_view numberB = numberOf(b);
    if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
    if (numberA != numberB) return numberA < numberB;
    // Equal names give false here, as std::sort requires of its ordering.
    return a < b;  // the same call in two spellings of ".log": any fixed order
}

std::vector<std::string> listKeptCalls(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code form reports a folder that cannot be opened without throwing, so the start
    // goes on with an empty list.
    std::filesystem::directory_iterator entries(dir, error);
    if (error) return {};
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        std::error_code typeError;
        // The type is asked only of names that fit. An entry whose type cannot be found out counts
        // as not regular and is passed over.
        if (isKeptCallName(name) && entry.is_regular_file(typeError)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return keptCallBefore(a, b); });
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) paths.push_back(dir + name);
    return paths;
}

FiledArticles::Entry FiledArticles::entryOf(const ArticleKey& article) {
    // Digesting field by field keeps the borders between them: room "AB" with author "C" is not
    // confused with room "A" and author "BC".
    const std::uint64_t fields[] = {digestBytes(article.room.data(), article.room.size()),
                                    digestBytes(article.author.data(), article.author.size()),
                                    digestBytes(article.title.data(), article.title.size()),
                                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(article.number))};
    // Two different foldings of the same four numbers, each field in its place.
    Entry entry{kHashMix, ~kHashMix};
    for (const std::uint64_t field : fields) {
        entry.first = mixKey(entry.first ^ field);
        entry.second = mixKey((entry.second + field) * 0xff51afd7ed558ccdULL);
    }
    // The set tells a free slot by empty(), so an article whose two halves both came out zero is
    // stored as 1 and 0.
    if (entry.empty()) entry.first = 1;  // the empty slot's mark
    return entry;
}

// An article added again leaves the set and its size alone, so size() counts different articles.
// Equality is that of the 16 bytes; the texts are not kept for comparison.
void FiledArticles::add(const ArticleKey& article) {
    const Entry entry = entryOf(article);
    if (keys_.insert(entry.hash(), entry, [&entry](const Entry& held) { return held == entry; }).second) ++size_;
}

bool FiledArticles::contains(const ArticleKey& article) const {
    const Entry entry = entryOf(article);
    return keys_.find(entry.hash(), [&entry](const Entry& held) { return held == entry; }) != nullptr;
}

// The reader holds a reference to `filed` until the destructor clears the slot, so `filed` must
// outlive this object. Returning true leaves the reading's result as it would be without it.
RememberFiled::RememberFiled(CaptureReader& reader, FiledArticles& filed) : reader_(reader) {
    reader_.admit = [&filed](const ArticleKey& article) {
        filed.add(article);
        return true;
    };
}

RememberFiled::~RememberFiled() { reader_.admit = nullptr; }

// Asks but does not add: an article that stands in two kept captures and not in `filed` is
// admitted both times.
SkipFiled::SkipFiled(CaptureReader& reader, const FiledArticles& filed) : reader_(reader) {
    reader_.admit = [&filed](const ArticleKey& article) { return !filed.contains(article); };
}

SkipFiled::~SkipFiled() { reader_.admit = nullptr; }

}  // namespace mirview
