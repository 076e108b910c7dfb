#pragma once
// Finds a pattern in Shift-JIS text by characters: an ASCII letter matches either case, and a
// match starts and ends only between characters, so a trail byte that equals an ASCII letter is
// never taken for that letter.

#include <cstddef>
#include <string>
#include <string_view>

namespace mirview {

class TextMatcher {
public:
    static constexpr std::size_t kNoMatch = std::string_view::npos;

    // `pattern` in Shift-JIS. An empty pattern matches nothing.
    explicit TextMatcher(std::string_view pattern);

    bool empty() const { return pattern_.empty(); }
    std::size_t size() const { return pattern_.size(); }

    // The byte offset of the first match in `text` that starts at or after `from`, or kNoMatch.
    // `text` is read from its start, so that `from` need not be between characters.
    std::size_t find(std::string_view text, std::size_t from = 0) const;
    bool matches(std::string_view text) const { return find(text) != kNoMatch; }

private:
    // Whether the bytes at `at` equal the pattern, letters of either case.
    bool equalsAt(const char* at) const;

    std::string pattern_;
    std::string folded_;           // the pattern with its single-byte letters in lower case
    std::string foldMask_;         // 0x20 where a byte is a single-byte letter, else 0
    std::size_t anchor_ = 0;       // a byte searched for exactly: the first that is no letter
    bool anchorIsLetter_ = false;  // every byte is a letter: the first is searched in both cases
    bool endsInLoneLead_ = false;  // a lead byte without its trail byte ends the pattern
};

}  // namespace mirview
