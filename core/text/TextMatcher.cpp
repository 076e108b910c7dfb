#include "core/text/TextMatcher.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
    for (std::size_t at = 0; at < pattern_.size();) {
        const std::size_t length = characterLength(pattern_, at);
        const auto c = static_cast<unsigned char>(pattern_[at]);
        if (length == 1 && isAsciiLetter(c)) {
            folded_[at] = static_cast<char>(c | 0x20);
            foldMask_[at] = 0x20;
        }
        if (length == 1 && isSjisLeadByte(c) && at + 1 == pattern_.size()) endsInLoneLead_ = true;
        at += length;
    }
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
    // A start whose first and last bytes are the pattern's is looked at whole; it is a match when
    // it is also a character's start. From there the text's characters follow the pattern's one
    // by one; only a lone lead byte at the pattern's end would reach into the text's next byte.
    auto isMatch = [&](std::size_t start) {
        if (!equalsAt(begin + start)) return false;
        while (boundary < start) boundary += characterLength(text, boundary);
        return boundary == start && (!endsInLoneLead_ || characterLength(text, start + length - 1) == 1);
    };
    const std::size_t end = length - 1;
    const char first = folded_[0];
    const char lastByte = folded_[end];
    const char firstFold = foldMask_[0];
    const char lastFold = foldMask_[end];
    std::size_t start = from;
#if defined(__x86_64__)
    // Sixteen starts at a time, by their first and last bytes; every x86-64 processor has SSE2.
    // The last sixteen starts of the text are taken together, those already looked at masked off.
    const __m128i firstWanted = _mm_set1_epi8(first);
    const __m128i lastWanted = _mm_set1_epi8(lastByte);
    const __m128i firstFolds = _mm_set1_epi8(firstFold);
    const __m128i lastFolds = _mm_set1_epi8(lastFold);
    auto candidatesAt = [&](std::size_t at) {
        const __m128i firsts = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at)), firstFolds);
        const __m128i lasts =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at + end)), lastFolds);
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(firsts, firstWanted), _mm_cmpeq_epi8(lasts, lastWanted))));
    };
    if (last + 1 - start >= 16) {
        for (; start <= last; start += 16) {
            const std::size_t at = std::min(start, last + 1 - 16);
            unsigned candidates = candidatesAt(at) & (0xffffu << (start - at));
            for (; candidates != 0; candidates &= candidates - 1) {
                const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(candidates));
                if (isMatch(candidate)) return candidate;
            }
        }
        return kNoMatch;
    }
#endif
    for (; start <= last; ++start) {
        if (static_cast<char>(begin[start] | firstFold) == first &&
            static_cast<char>(begin[start + end] | lastFold) == lastByte && isMatch(start))
            return start;
    }
    return kNoMatch;
}

}  // namespace mirview
