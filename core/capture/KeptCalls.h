#pragma once
// The kept captures of the program's calls: each call's capture stays in the folder "Calls" of
// the program directory, named by the call's local date and time, and the start reads them back.
// A room article of a call made while archiving is in the archive too; what the archive's
// reading filed at this start is not filed a second time.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/CaptureReader.h"
#include "core/text/FlatHashSet.h"

namespace mirview {

inline constexpr const char* kKeptCallsFolder = "Calls";

// The folder of the kept captures: `programDir` (ending with "/") + "Calls/".
std::string keptCallsDir(const std::string& programDir);

// The name of a call's capture in Calls/: "YYYYMMDD-HHMMSS.log" of `when` in local time, with
// "_2", "_3" ... before ".log" for the `nth` call of the same second (from 1), which sort after
// the first as names do.
std::string keptCallName(std::time_t when, int nth = 1);

// Moves the capture at `capturePath` into Calls/ of `programDir` (made, private, when missing)
// under the first free name for `when`, and gives its new path. A capture on another file
// system is copied and then removed. Throws FileError naming the path that failed; the
// capture then stays where it was.
std::string keepCallCapture(const std::string& capturePath, const std::string& programDir, std::time_t when);

// Whether `name` is the name of a kept capture: "YYYYMMDD-HHMMSS.log", or with "_N" (N from 2,
// no leading zero) before ".log" for a second call in the same second; ".log" in any letter case.
bool isKeptCallName(std::string_view name);

// Whether kept capture `a` comes before `b` (both names of kept captures): by date and time,
// then by the number of the name ("_2" after none, "_10" after "_9").
bool keptCallBefore(std::string_view a, std::string_view b);

// The paths of the kept captures in `dir` (ending with "/"), oldest first: regular files whose
// names have the form above; everything else there is passed over. A missing folder holds none.
std::vector<std::string> listKeptCalls(const std::string& dir);

// What identifies an article on the board: room, number, author and title. Kept as digests,
// 16 bytes an article, so that remembering a large archive costs little: each field's 64-bit
// digest (which takes in its length), put together twice over.
class FiledArticles {
public:
    void add(const ArticleKey& article);
    bool contains(const ArticleKey& article) const;
    std::size_t size() const { return size_; }

private:
    struct Entry {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        bool empty() const { return first == 0 && second == 0; }
        std::uint64_t hash() const { return first; }
        bool operator==(const Entry&) const = default;
    };
    static Entry entryOf(const ArticleKey& article);
    FlatHashSet<Entry> keys_{1024};
    std::size_t size_ = 0;
};

// Remembers in `filed` every article `reader` files while it lives (the archive's reading), then
// lets the reader go.
class RememberFiled {
public:
    RememberFiled(CaptureReader& reader, FiledArticles& filed);
    ~RememberFiled();
    RememberFiled(const RememberFiled&) = delete;
    RememberFiled& operator=(const RememberFiled&) = delete;

private:
    CaptureReader& reader_;
};

// Makes `reader`, while it lives, pass over every article already in `filed` (the kept captures'
// reading), then lets the reader go.
class SkipFiled {
public:
    SkipFiled(CaptureReader& reader, const FiledArticles& filed);
    ~SkipFiled();
    SkipFiled(const SkipFiled&) = delete;
    SkipFiled& operator=(const SkipFiled&) = delete;

private:
    CaptureReader& reader_;
};

}  // namespace mirview
