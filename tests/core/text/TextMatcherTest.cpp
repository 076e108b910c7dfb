/*
 * Checks a text search that ignores the case of ASCII letters but compares Shift-JIS text by whole
 * characters, so a trail byte that looks like a letter is neither matched alone nor folded. A
 * table of cases feeds one parameterized test, which compares the byte offset from find() and, for
 * searches from the start, the yes or no of matches(). A separate test then calls find()
 * repeatedly to walk through one line.
 */
#include "core/text/TextMatcher.h"

#include <gtest/gtest.h>
#include <string>

using namespace mirview;

namespace {

struct MatchCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // Literals are split after an escape where a hex digit follows: "\x41A" would be read as one
    // escape.
    std::string pattern;
    std::string text;
    // Byte offset of the first start allowed, not a place to begin decoding. In "\x83\x41" "a"
    // with from 1, offset 1 is a trail byte, so "A" is found at 2.
    std::size_t from;
    std::size_t expected;
};

// Also the answer for an empty pattern, even in an empty text.
constexpr std::size_t kNone = TextMatcher::kNoMatch;

// Shift-JIS as byte escapes: "\x83\x41" is a katakana A, whose trail byte is the letter 'A';
// "\x83\x61" another character, whose trail byte is 'a'; "\x89\xef\x8b\x63" is a two-character
// word; "\xb1" a single-byte katakana.
const MatchCase kCases[] = {
    {"asciiExact", "Meeting", "a Meeting today", 0, 2},
    {"asciiUpperPatternLowerText", "SALON", "from salon>", 0, 5},
    {"asciiMixedCase", "SaLoN", "xsALoN", 0, 1},
    {"callsignWithDigits", "jr1abc", "de JR1ABC", 0, 3},
    {"letterNotTheTrailByteOfADoubleByteCharacter", "A", "\x83\x41", 0, kNone},
    {"lowerLetterNotTheTrailByteEither", "a", "\x83\x41", 0, kNone},
    {"letterAfterADoubleByteCharacterWhoseTrailIsThatLetter", "a",
     "\x83\x41"
     "A",
     0, 2},
    {"doubleByteCharacterItself", "\x83\x41", "x\x83\x41y", 0, 1},
    {"trailByteNotFoldedAsALetter", "\x83\x41", "\x83\x61", 0, kNone},
    {"doubleByteWordSecondCharacter", "\x8b\x63", "\x89\xef\x8b\x63", 0, 2},
    {"doubleByteWordTrailOfOtherCase", "\x8b\x43", "\x89\xef\x8b\x63", 0, kNone},
    {"notAcrossACharacterStartingInsideOne", "A\x83", "\x83\x41\x83\x41", 0, kNone},
    {"letterThenCharacterFromACharacterStart", "a\x83\x41",
     "\x83\x41"
     "A\x83\x41",
     0, 2},
    {"leadByteOfOneCharacterTakenAsTrailOfTheOneBefore", "\x83\x41", "\x83\x83\x41", 0, kNone},
    {"loneLeadByteNotTheStartOfACharacter", "\x83", "\x83\x41", 0, kNone},
    {"singleByteKatakanaThenLetter", "a",
     "\xb1"
     "A",
     0, 1},
    {"bracketIsNoLetter", "[", "{[", 0, 1},
    {"atSignIsNoLetter", "@", "`", 0, kNone},
    {"fromSkipsTheFirst", "abc", "abcABC", 1, 3},
    {"fromInsideACharacterStillWalksFromTheStart", "A",
     "\x83\x41"
     "a",
     1, 2},
    // Lines longer than the sixteen starts looked at together, matches in each part of them.
    {"longLineMatchInTheFirstSixteen", "\x89\xef\x8b\x63",
     std::string(7, '.') + "\x89\xef\x8b\x63" + std::string(30, '.'), 0, 7},
    {"longLineMatchInTheMiddle", "Tnc-2", std::string(20, '.') + "tnc-2" + std::string(21, '.'), 0, 20},
    {"longLineMatchAtTheVeryEnd", "end", std::string(40, '.') + "END", 0, 40},
    {"longLineMatchOneBeforeTheLastSixteen", "x", std::string(20, '.') + "x" + std::string(16, '.'), 0, 20},
    {"longLineFromInTheLastSixteen", "ab", "ab" + std::string(30, '.') + "ab.ab", 25, 32},
    {"longLineTrailByteInTheLastSixteen", "A", std::string(40, '.') + "\x83\x41" + std::string(5, '.'), 0, kNone},
    {"longLineTrailTakenByAnEvenRunOfLeadBytes", "\x83\x41", std::string(30, '\x83') + "\x41", 0, kNone},
    {"longLineAfterAnOddRunOfLeadBytes", "\x83\x41", std::string(31, '\x83') + "\x41", 0, 30},
    {"emptyPattern", "", "abc", 0, kNone},
    {"emptyPatternEmptyText", "", "", 0, kNone},
    {"noMatch", "xyz", "abc xy z", 0, kNone},
    {"patternLongerThanText", "abcd", "abc", 0, kNone},
    {"emptyText", "a", "", 0, kNone},
};

class TextMatcherTest : public testing::TestWithParam<MatchCase> {};

}  // namespace

TEST_P(TextMatcherTest, FindsByCharacters) {
    const MatchCase& c = GetParam();
    const TextMatcher matcher(c.pattern);
    // Character starts depend on all bytes before them. Thirty \x83 bytes pair up into fifteen
    // characters, leaving the \x41 after them a plain letter, so "\x83\x41" is not found; with
    // thirty-one, the last one at offset 30 takes the \x41 and matches there.
    EXPECT_EQ(matcher.find(c.text, c.from), c.expected);
    // matches() takes no start offset, so its answer is comparable only when the search covers the
    // whole text.
    if (c.from == 0) {
        EXPECT_EQ(matcher.matches(c.text), c.expected != kNone);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextMatcherTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST(TextMatcherStepTest, StepsThroughEveryMatchOfALine) {
    // Every "a" of either case that is a character of its own, not the trail byte in between.
    const std::string line =
        "a\x83\x41"
        "Aa\x83\x61"
        "xA";
    const TextMatcher matcher("a");
    std::string starts;
    // Going on from at + 1 keeps find() from returning the same match for ever. From 1 it must
    // pass the trail byte at 2 and stop at 3; after the match at 8 it starts at 9, the line's
    // length, and must report no match to end the loop.
    for (std::size_t at = matcher.find(line); at != TextMatcher::kNoMatch; at = matcher.find(line, at + 1))
        starts += std::to_string(at) + " ";
    EXPECT_EQ(starts, "0 3 4 8 ");
}
