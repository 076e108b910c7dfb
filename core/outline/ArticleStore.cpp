#include "core/outline/ArticleStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace mirview {

namespace {

constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87ULL;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4fULL;
constexpr std::uint64_t kPrime3 = 0x165667b19e3779f9ULL;

std::uint64_t rotate(std::uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }

std::uint64_t round(std::uint64_t lane, std::uint64_t word) { return rotate(lane + word * kPrime2, 31) * kPrime1; }

std::uint64_t load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// The lines of bytes as a capture holds them: a CR ends a line, an LF right after it belongs to
// that line end, a lone LF is an ordinary byte; a last line without a line end is a line.
Lines captureLines(std::string_view bytes) {
    Lines lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t cr = bytes.find('\r', pos);
        if (cr == std::string_view::npos) {
            lines.emplace_back(bytes.substr(pos));
            break;
        }
        lines.emplace_back(bytes.substr(pos, cr - pos));
        pos = cr + 1;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return lines;
}

std::string changedMessage(const std::string& path) {
    return path + ": 記事を読み込んだ後にファイルが変更されたか削除されたため、記事を表示できません";
}

}  // namespace

// Four lanes of 8 bytes each, so that the multiplications of one round overlap.
std::uint64_t digestBytes(const char* bytes, std::size_t size) {
    std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    const char* p = bytes;
    std::size_t left = size;
    for (; left >= 32; p += 32, left -= 32) {
        for (int i = 0; i < 4; ++i) lanes[i] = round(lanes[i], load(p + std::size_t{8} * static_cast<std::size_t>(i)));
    }
    std::uint64_t h = rotate(lanes[0], 1) + rotate(lanes[1], 7) + rotate(lanes[2], 12) + rotate(lanes[3], 18);
    h ^= size * kPrime3;
    for (; left >= 8; p += 8, left -= 8) h = rotate(h ^ round(0, load(p)), 27) * kPrime1 + kPrime3;
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, left);
        h = rotate(h ^ round(0, word), 27) * kPrime1 + kPrime3;
    }
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    return h ^ (h >> 32);
}

ArticleStore::~ArticleStore() { clear(); }

std::int32_t ArticleStore::push(const Slot& slot) {
    slots_.resize(size_, Slot{0, 0, 0, kNothing});
    slots_.push_back(slot);
    return static_cast<std::int32_t>(++size_);
}

std::int32_t ArticleStore::addLines(Lines lines) {
    memoryTexts_.push_back(std::move(lines));
    return push(Slot{memoryTexts_.size() - 1, 0, 0, kInMemory});
}

std::int32_t ArticleStore::addNothing() { return static_cast<std::int32_t>(++size_); }

std::int32_t ArticleStore::addPlace(StoreFileId file, std::uint64_t offset, std::uint64_t length,
                                    std::uint64_t digest) {
    return push(Slot{offset, length, digest, file});
}

StoreFileId ArticleStore::registerFile(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw FileError(path, "ファイルを読めません");
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].device == st.st_dev && files_[i].inode == st.st_ino && files_[i].path == path)
            return static_cast<StoreFileId>(i);
    }
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) throw FileError(path, "ファイルを読めません");
    files_.push_back(
        File{kept, path, path, static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)});
    return static_cast<StoreFileId>(files_.size() - 1);
}

void ArticleStore::forgetPath(const std::string& path) {
    for (File& file : files_) {
        if (file.path == path) file.path.clear();
    }
}

ArticleText ArticleStore::text(std::int32_t slot) const {
    // Outside the store, or after the last slot that holds a text: no lines.
    if (slot < 1 || static_cast<std::size_t>(slot) > slots_.size()) return ArticleText::ofLines(nullptr);
    const Slot& held = slots_[static_cast<std::size_t>(slot) - 1];
    if (held.file == kNothing) return ArticleText::ofLines(nullptr);
    if (held.file == kInMemory) return ArticleText::ofLines(&memoryTexts_[held.offset]);
    return readPlace(held);
}

ArticleText ArticleStore::readPlace(const Slot& slot) const {
    const File& file = files_[slot.file];
    if (!file.path.empty()) {
        // Another file put at the path, or none there: the texts filed from it are no longer
        // what the user has on disk.
        struct stat st {};
        if (::stat(file.path.c_str(), &st) != 0 || static_cast<unsigned long long>(st.st_dev) != file.device ||
            static_cast<unsigned long long>(st.st_ino) != file.inode)
            return ArticleText::failed(changedMessage(file.path));
    }
    Bytes bytes(slot.length, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n =
            ::pread(file.fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(slot.offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // cut short under the article, or unreadable
        got += static_cast<std::size_t>(n);
    }
    if (got != bytes.size() || digestBytes(bytes.data(), bytes.size()) != slot.digest)
        return ArticleText::failed(changedMessage(file.origin));
    return ArticleText::ofOwnLines(captureLines(bytes));
}

void ArticleStore::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    size_ = 0;
    memoryTexts_.clear();
    memoryTexts_.shrink_to_fit();
    for (const File& file : files_) ::close(file.fd);
    files_.clear();
}

}  // namespace mirview
