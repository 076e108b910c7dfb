#pragma once
// Member.txt kept equal to the member list at the cost of what is added: while the file on disk
// is the one this object last wrote (same file, size and time), a new member is appended to it;
// otherwise, or when the list may have changed behind it, the file is written whole, unless it
// holds those bytes already. Appends are not flushed one by one: finish() flushes them once.

#include <optional>
#include <string>

#include "core/text/TextFile.h"

namespace mirview {

class MemberFile {
public:
    // The file's lines when it is not the one this object last wrote or read (another program
    // replaced or changed it); nothing when it is, or when it is missing or cannot be read.
    std::optional<Lines> readIfChanged(const std::string& path);

    // Makes the file hold `members`, CR LF after each: appends the members after those it wrote
    // last when the list only grew since and the file is still that one; else writes it whole.
    // Throws FileError naming the file.
    void write(const std::string& path, const Lines& members);

    // The same, then the file is on the disk: the end of a reading.
    void finish(const std::string& path, const Lines& members);

    // The list may change from now on by other hands than write()'s: the next write is whole.
    void forgetWritten() { written_.reset(); }

private:
    // The file as stat() sees it: a file replaced or changed since has another identity.
    struct Identity {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    static std::optional<Identity> identityOf(const std::string& path);
    void writeWhole(const std::string& path, const Lines& members);
    void flush(const std::string& path);

    std::optional<Identity> seen_;     // last written or read
    std::optional<Identity> written_;  // last written, holding `writtenCount_` members of the list
    std::size_t writtenCount_ = 0;
    bool unflushed_ = false;  // appended to since the last flush
};

}  // namespace mirview
