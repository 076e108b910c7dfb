#include "core/settings/ProfileFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

using namespace mirview;

TEST(ProfileInteger, TheIntegerRule) {
    struct Case {
        Bytes value;
        int expected;
    } cases[] = {
        {"19200", 19200},
        {"   19200", 19200},
        {"0x2580", 9600},
        {"0X2580", 9600},
        {"$2580", 9600},
        {"  $ff", 255},
        {"+12", 12},
        {"-12", -12},
        {"0x", -1},
        {"$", -1},
        {"", -1},
        {"   ", -1},
        {"12 ", -1},
        {"1 2", -1},
        {"12a", -1},
        {"abc", -1},
        {"- 1", -1},
        {"0x-1", -1},
        {"2147483647", 2147483647},
        {"2147483648", -1},
        {"-2147483648", -2147483647 - 1},
        {"$FFFFFFFF", -1},
        {"$1FFFFFFFF", -1},
        {"00012", 12},
        {"\t12", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(parseProfileInteger(c.value, -1), c.expected) << "value '" << c.value << "'";
    EXPECT_EQ(parseProfileInteger("$FFFFFFFF", 7), -1);  // hex wraps into 32 bits
}

class ProfileFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir.file("MIRVIEW.INI");
    ProfileFile file{path};
    void store(const Bytes& content) { writeFileAtomic(path, content); }
};

TEST_F(ProfileFileTest, MissingFileGivesEachReaderItsDefault) {
    EXPECT_EQ(file.readString("Data", "CallSign", "JA1+++"), "JA1+++");
    EXPECT_EQ(file.readInteger("Comm", "BaudRate", 19200), 19200);
    EXPECT_FALSE(file.readBool("Data", "SaveToFile", false));
}

TEST_F(ProfileFileTest, NamesMatchWithoutRegardToCase) {
    store("[data]\r\ncallsign=JR1ABC\r\n[COMM]\r\nBAUDRATE=0x2580\r\n");
    EXPECT_EQ(file.readString("Data", "CallSign", "x"), "JR1ABC");
    EXPECT_EQ(file.readInteger("Comm", "BaudRate", 0), 9600);
    ProfileFile otherCase(dir.file("MirView.ini"));
    EXPECT_EQ(otherCase.readString("DATA", "CALLSIGN", "x"), "JR1ABC");
}

TEST_F(ProfileFileTest, KeysAreLookedUpInTheirOwnSection) {
    store("[Dir]\r\nName=wrong\r\n[Font]\r\nName=IPAGothic\r\nSize=12\r\n");
    EXPECT_EQ(file.readString("Font", "Name", "SYSTEM"), "IPAGothic");
    EXPECT_EQ(file.readString("Comm", "Name", "none"), "none");
}

TEST_F(ProfileFileTest, LongValuesAreCutAt1023) {
    store("[Data]\r\nSign=" + Bytes(5000, 'x') + "\r\n");
    EXPECT_EQ(file.readString("Data", "Sign", ""), Bytes(1023, 'x'));
}

TEST_F(ProfileFileTest, BooleansFollowTheIntegerRule) {
    store("[Data]\r\nA=1\r\nB=0\r\nC=yes\r\nD=-3\r\nE=1.5\r\n");
    EXPECT_TRUE(file.readBool("Data", "A", false));
    EXPECT_FALSE(file.readBool("Data", "B", true));
    EXPECT_FALSE(file.readBool("Data", "C", false));
    EXPECT_TRUE(file.readBool("Data", "D", false));
    EXPECT_FALSE(file.readBool("Data", "E", false));
}

TEST_F(ProfileFileTest, WritesKeepEveryOtherLine) {
    store("; a comment\r\n[Data]\r\nCallSign=OLD\r\nSign=de OLD\r\n\r\n[Dir]\r\nTmpDir=/tmp/\r\n");
    file.writeString("data", "callsign", "JR1ABC");  // replaced in place
    file.writeString("Dir", "UpFile", "/up/");       // added at the end of its section
    file.writeInteger("Comm", "BaudRate", 9600);     // a new section at the end
    file.writeBool("Data", "ToolBar", true);
    EXPECT_EQ(*readFileBytes(path),
              "; a comment\r\n[Data]\r\ncallsign=JR1ABC\r\nSign=de "
              "OLD\r\nToolBar=1\r\n\r\n[Dir]\r\nTmpDir=/tmp/\r\nUpFile=/up/\r\n"
              "[Comm]\r\nBaudRate=9600\r\n");
}

TEST_F(ProfileFileTest, WriteCreatesTheFile) {
    file.writeString("Font", "Name", "Terminal");
    EXPECT_EQ(*readFileBytes(path), "[Font]\r\nName=Terminal\r\n");
}

TEST_F(ProfileFileTest, UnwritableFileRaisesAnErrorNamingIt) {
    // A directory that is a plain file can hold nothing, for root too.
    writeFileAtomic(dir.file("notadir"), "");
    ProfileFile unwritable(dir.file("notadir/MIRVIEW.INI"));
    try {
        unwritable.writeString("Data", "CallSign", "NEW");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("notadir/MIRVIEW.INI"), std::string::npos);
    }
}

TEST_F(ProfileFileTest, BadBytesAndHugeLinesStillGiveValues) {
    store(Bytes("\x00\xff\x82[Data\r\r\n", 9) + Bytes(10 * 1024 * 1024, 'z') +
          "\r[Data]\rCallSign=\x82\xa0Z\r[Font]\nSize=x");
    EXPECT_EQ(file.readString("Data", "CallSign", ""), "\x82\xa0Z");
    EXPECT_EQ(file.readInteger("Font", "Size", 10), 10);
}
