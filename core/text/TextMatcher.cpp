#include "core/text/TextMatcher.h"

#include <cstring>

#include "core/text/Cp932.h"

namespace mirview {

namespace {

bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isSjisTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xfc && c != 0x7f; }

// The length of the character at `at`: two for a lead byte with a trail byte after it, else one
// (a broken lead byte stands alone, as it is shown).
std::size_t characterLength(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (isSjisLeadByte(c) && at + 1 < text.size() && isSjisTrailByte(static_cast<unsigned char>(text[at + 1])))
        return 2;
    return 1;
}

}  // namespace

TextMatcher::TextMatcher(std::string_view pattern) : pattern_(pattern), folded_(pattern), foldMask_(pattern.size(), 0) {
    bool anchorFound = false;
    for (std::size_t at = 0; at < pattern_.size();) {
        const std::size_t length = characterLength(pattern_, at);
        const auto c = static_cast<unsigned char>(pattern_[at]);
        if (length == 1 && isAsciiLetter(c)) {
            folded_[at] = static_cast<char>(c | 0x20);
            foldMask_[at] = 0x20;
        } else if (!anchorFound) {
            anchor_ = at;
            anchorFound = true;
        }
        if (length == 1 && isSjisLeadByte(c) && at + 1 == pattern_.size()) endsInLoneLead_ = true;
        at += length;
    }
    anchorIsLetter_ = !anchorFound && !pattern_.empty();
}

// A byte with 0x20 set is a lower-case letter only when it was a letter of either case.
bool TextMatcher::equalsAt(const char* at) const {
    for (std::size_t i = 0; i < pattern_.size(); ++i) {
        if (static_cast<char>(at[i] | foldMask_[i]) != folded_[i]) return false;
    }
    return true;
}

std::size_t TextMatcher::find(std::string_view text, std::size_t from) const {
    const std::size_t length = pattern_.size();
    if (length == 0 || text.size() < length || from > text.size() - length) return kNoMatch;
    const char* const begin = text.data();
    const std::size_t last = text.size() - length;  // the last start a match can have
    std::size_t boundary = 0;                       // a character starts here; walked forward
    std::size_t start = from;
    while (start <= last) {
        // The next place the anchor byte stands, the pattern's start counted back from it.
        std::size_t candidate;
        if (anchorIsLetter_) {
            const char lower = folded_[0];
            const char* p = begin + start;
            const char* const end = begin + last + 1;
            while (p != end && static_cast<char>(*p | 0x20) != lower) ++p;
            if (p == end) return kNoMatch;
            candidate = static_cast<std::size_t>(p - begin);
        } else {
            const void* hit = std::memchr(begin + start + anchor_, pattern_[anchor_], last + 1 - start);
            if (!hit) return kNoMatch;
            candidate = static_cast<std::size_t>(static_cast<const char*>(hit) - begin) - anchor_;
        }
        if (equalsAt(begin + candidate)) {
            while (boundary < candidate) boundary += characterLength(text, boundary);
            // From a character's start the text's characters follow the pattern's one by one;
            // only a lone lead byte at its end would reach into the text's next byte.
            if (boundary == candidate && (!endsInLoneLead_ || characterLength(text, candidate + length - 1) == 1))
                return candidate;
        }
        start = candidate + 1;
    }
    return kNoMatch;
}

}  // namespace mirview
