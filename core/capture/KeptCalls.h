#pragma once
// The kept captures of the program's calls: each call's capture stays in the folder "Calls" of
// the program directory, named by the call's local date and time, and the start reads them back.
// A room article of a call made while archiving is in the archive too; what the archive's
// reading filed at this start is not filed a second time.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/capture/CaptureReader.h"

namespace mirview {

inline constexpr const char* kKeptCallsFolder = "Calls";

// The folder of the kept captures: `programDir` (ending with "/") + "Calls/".
std::string keptCallsDir(const std::string& programDir);

// Whether `name` is the name of a kept capture: "YYYYMMDD-HHMMSS.log", or with "-N" (N from 2,
// no leading zero) before ".log" for a second call in the same second; ".log" in any letter case.
bool isKeptCallName(std::string_view name);

// Whether kept capture `a` comes before `b` (both names of kept captures): by date and time,
// then by the number of the name ("-2" after none, "-10" after "-9").
bool keptCallBefore(std::string_view a, std::string_view b);

// The paths of the kept captures in `dir` (ending with "/"), oldest first: regular files whose
// names have the form above; everything else there is passed over. A missing folder holds none.
std::vector<std::string> listKeptCalls(const std::string& dir);

// What identifies an article on the board: room, number, author and title.
class FiledArticles {
public:
    void add(const ArticleKey& article);
    bool contains(const ArticleKey& article) const;
    std::size_t size() const { return keys_.size(); }

private:
    static std::string keyOf(const ArticleKey& article);
    std::unordered_set<std::string> keys_;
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
