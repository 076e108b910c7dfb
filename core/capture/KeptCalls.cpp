#include "core/capture/KeptCalls.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace mirview {

namespace {

constexpr std::size_t kStampBytes = 15;  // YYYYMMDD-HHMMSS
constexpr std::string_view kLogEnd = ".log";

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool endsWithLogNoCase(std::string_view name) {
    if (name.size() < kLogEnd.size()) return false;
    const std::string_view end = name.substr(name.size() - kLogEnd.size());
    return std::equal(end.begin(), end.end(), kLogEnd.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
}

// The "-N" of a name: 1 for none. The name has the form of a kept capture.
std::string_view numberOf(std::string_view name) {
    const std::string_view middle = name.substr(kStampBytes, name.size() - kStampBytes - kLogEnd.size());
    return middle.empty() ? std::string_view("1") : middle.substr(1);
}

}  // namespace

std::string keptCallsDir(const std::string& programDir) { return programDir + kKeptCallsFolder + "/"; }

bool isKeptCallName(std::string_view name) {
    if (name.size() < kStampBytes + kLogEnd.size() || !endsWithLogNoCase(name)) return false;
    if (!allDigits(name.substr(0, 8)) || name[8] != '-' || !allDigits(name.substr(9, 6))) return false;
    const std::string_view middle = name.substr(kStampBytes, name.size() - kStampBytes - kLogEnd.size());
    if (middle.empty()) return true;
    // "-2" on: a first call of its second has no number.
    const std::string_view number = middle.substr(1);
    return middle[0] == '-' && allDigits(number) && number[0] != '0' && number != "1";
}

bool keptCallBefore(std::string_view a, std::string_view b) {
    const std::string_view stampA = a.substr(0, kStampBytes);
    const std::string_view stampB = b.substr(0, kStampBytes);
    if (stampA != stampB) return stampA < stampB;
    // Numbers without leading zeros: the shorter is the smaller.
    const std::string_view numberA = numberOf(a);
    const std::string_view numberB = numberOf(b);
    if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
    if (numberA != numberB) return numberA < numberB;
    return a < b;  // the same call in two spellings of ".log": any fixed order
}

std::vector<std::string> listKeptCalls(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(dir, error);
    if (error) return {};
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        std::error_code typeError;
        if (isKeptCallName(name) && entry.is_regular_file(typeError)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return keptCallBefore(a, b); });
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) paths.push_back(dir + name);
    return paths;
}

std::string FiledArticles::keyOf(const ArticleKey& article) {
    // Each field with its length before it, so no two articles give the same key.
    std::string key;
    key.reserve(article.room.size() + article.author.size() + article.title.size() + 40);
    for (const std::string_view field : {article.room, article.author, article.title}) {
        key += std::to_string(field.size());
        key += ':';
        key += field;
    }
    key += std::to_string(article.number);
    return key;
}

void FiledArticles::add(const ArticleKey& article) { keys_.insert(keyOf(article)); }

bool FiledArticles::contains(const ArticleKey& article) const { return keys_.count(keyOf(article)) != 0; }

RememberFiled::RememberFiled(CaptureReader& reader, FiledArticles& filed) : reader_(reader) {
    reader_.admit = [&filed](const ArticleKey& article) {
        filed.add(article);
        return true;
    };
}

RememberFiled::~RememberFiled() { reader_.admit = nullptr; }

SkipFiled::SkipFiled(CaptureReader& reader, const FiledArticles& filed) : reader_(reader) {
    reader_.admit = [&filed](const ArticleKey& article) { return !filed.contains(article); };
}

SkipFiled::~SkipFiled() { reader_.admit = nullptr; }

}  // namespace mirview
