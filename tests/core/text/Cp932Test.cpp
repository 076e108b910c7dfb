#include "core/text/Cp932.h"

#include <gtest/gtest.h>

using namespace mirview;

TEST(Cp932, RoundTripsJapaneseAndHalfWidthKatakana) {
    const std::string sjis = "\x83\x81\x81\x5b\x83\x8b\xb1\xb2";  // メール, half-width ｱｲ
    const std::string utf8 = "\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB\xEF\xBD\xB1\xEF\xBD\xB2";
    EXPECT_EQ(cp932ToUtf8(sjis), utf8);
    EXPECT_EQ(utf8ToCp932(utf8), sjis);
}

TEST(Cp932, InvalidBytesShowAsReplacementCharacters) {
    // A lone lead byte at the end, and a byte that is no character at all.
    EXPECT_EQ(cp932ToUtf8("a\x82"), "a\xEF\xBF\xBD");
    EXPECT_EQ(cp932ToUtf8(std::string("\xA0x", 2)), "\xEF\xBF\xBDx");
    EXPECT_EQ(cp932ToUtf8(std::string("\0z", 2)), std::string("\0z", 2));
}

TEST(Cp932, RefusesWhatItCannotHold) {
    std::string bad;
    EXPECT_FALSE(utf8ToCp932("ok \xF0\x9F\x98\x80 no", &bad).has_value());  // an emoji
    EXPECT_EQ(bad, "\xF0\x9F\x98\x80");
    EXPECT_FALSE(utf8ToCp932("\xED\x95\x9C").has_value());  // a Hangul syllable
}

TEST(Cp932, CutsNeverSplitADoubleByteCharacter) {
    const std::string name = "ab\x82\xa0\x82\xa2";  // ab, two hiragana
    EXPECT_EQ(cutSjis(name, 3), "ab");
    EXPECT_EQ(cutSjis(name, 4), "ab\x82\xa0");
    EXPECT_EQ(cutSjis(name, 31), name);
    EXPECT_EQ(cutSjis("\xb1\xb2\xb3", 2), "\xb1\xb2");  // half-width katakana are one byte each
    EXPECT_EQ(cutSjis("a\x82", 5), "a");                // a lead byte with nothing after it
}

TEST(Cp932, LeadBytesAreThoseOfTheTwoDoubleByteRanges) {
    const std::pair<unsigned char, bool> bytes[] = {
        {0x00, false}, {'A', false},  {0x7f, false}, {0x80, false}, {0x81, true},  {0x9f, true}, {0xa0, false},
        {0xb1, false}, {0xdf, false}, {0xe0, true},  {0xfc, true},  {0xfd, false}, {0xff, false}};
    for (const auto& [byte, lead] : bytes) EXPECT_EQ(isSjisLeadByte(byte), lead) << static_cast<int>(byte);
}
