#pragma once
// The texts of the filed articles, one slot each, wherever they live: in memory, or at their
// place in a file the program owns and never changes (the past-log archive), read from there
// with positioned reads on a descriptor the store holds open. Every reader of an article's text
// goes through text(), which says so plainly when that file changed or vanished.

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/TextFile.h"

namespace mirview {

// One article's text as text() finds it: its lines, or why they cannot be had.
class ArticleText {
public:
    ArticleText() = default;
    static ArticleText ofLines(const Lines* lines) { return ArticleText(lines, {}, {}); }
    static ArticleText ofOwnLines(Lines lines) { return ArticleText(nullptr, std::move(lines), {}); }
    static ArticleText failed(std::string error) { return ArticleText(nullptr, {}, std::move(error)); }

    bool ok() const { return error_.empty(); }
    // The body lines and the terminator line; empty when !ok().
    const Lines& lines() const { return held_ ? *held_ : own_; }
    // UTF-8, naming the file: why the text could not be read.
    const std::string& error() const { return error_; }

private:
    ArticleText(const Lines* held, Lines own, std::string error)
        : held_(held), own_(std::move(own)), error_(std::move(error)) {}
    const Lines* held_ = nullptr;
    Lines own_;
    std::string error_;
};

// A file registered with the store for its texts to be read in place.
using StoreFileId = std::uint32_t;

class ArticleStore {
public:
    ArticleStore() = default;
    ArticleStore(const ArticleStore&) = delete;
    ArticleStore& operator=(const ArticleStore&) = delete;
    ~ArticleStore();

    // How many slots are filled.
    std::size_t size() const { return size_; }

    // Files the text in memory; returns its slot (numbered from 1, slot 0 being the room list).
    std::int32_t addLines(Lines lines);
    // Files a slot that holds no text (a reading that only counts).
    std::int32_t addNothing();
    // Files a text as `length` bytes at `offset` of a registered file, lines as a capture has
    // them; `digest` is digestBytes() of those bytes as they were read.
    std::int32_t addPlace(StoreFileId file, std::uint64_t offset, std::uint64_t length, std::uint64_t digest);

    // Keeps a descriptor of the open file `fd` (a duplicate: the caller keeps its own) for the
    // texts that will be filed at places in it; `path` is where it lives. One file registered
    // twice is one file. Throws FileError when the descriptor cannot be had.
    StoreFileId registerFile(int fd, const std::string& path);
    // The program removed the file at `path` itself: the texts filed from it stay readable from
    // the descriptor until clear(), and a new file at that path is another file.
    void forgetPath(const std::string& path);

    // The text of `slot`, wherever it lives; lines held in memory are lent, valid until the store
    // changes. A slot outside the store gives no lines.
    ArticleText text(std::int32_t slot) const;

    // Empties every slot and closes every file.
    void clear();

private:
    struct Slot {
        std::uint64_t offset = 0;  // in the file; or the index in memoryTexts_
        std::uint64_t length = 0;
        std::uint64_t digest = 0;
        std::uint32_t file = 0;  // kInMemory, kNothing, or a StoreFileId
    };
    struct File {
        int fd = -1;
        std::string path;    // empty once the program removed it
        std::string origin;  // where it was read from, for the messages
        unsigned long long device = 0;
        unsigned long long inode = 0;
    };
    static constexpr std::uint32_t kInMemory = 0xffffffffu;
    static constexpr std::uint32_t kNothing = 0xfffffffeu;

    std::int32_t push(const Slot& slot);
    ArticleText readPlace(const Slot& slot) const;

    // The slots up to the last that holds a text; the slots after it hold none. A reading that
    // only counts so takes no memory for its slots.
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::vector<Lines> memoryTexts_;
    std::vector<File> files_;
};

// A 64-bit digest of bytes, fast on long runs: a text read in place must be the bytes that
// were filed, or it is not shown.
std::uint64_t digestBytes(const char* bytes, std::size_t size);

}  // namespace mirview
