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

std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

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

// Two lanes of 16 bytes each, each step one wide multiplication whose halves are folded
// together, and the lane kept in when a product comes out as nothing.
std::uint64_t digestBytes(const char* bytes, std::size_t size) {
    std::uint64_t lane0 = kPrime1 ^ size;
    std::uint64_t lane1 = kPrime2;
    const char* p = bytes;
    std::size_t left = size;
    for (; left >= 32; p += 32, left -= 32) {
        lane0 ^= fold(load(p) ^ lane0 ^ kPrime1, load(p + 8) ^ kPrime2);
        lane1 ^= fold(load(p + 16) ^ lane1 ^ kPrime3, load(p + 24) ^ kPrime2);
    }
    std::uint64_t h = lane0 ^ rotate(lane1, 29);
    for (; left >= 16; p += 16, left -= 16) h ^= fold(load(p) ^ h ^ kPrime1, load(p + 8) ^ kPrime2);
    if (left > 0) {
        char tail[16] = {};
        std::memcpy(tail, p, left);
        h ^= fold(load(tail) ^ h ^ kPrime1, load(tail + 8) ^ kPrime3);
    }
    return fold(h ^ kPrime3, size ^ kPrime1);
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
