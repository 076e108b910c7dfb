/*
 * Fixes how ProfileFile reads and writes an INI file, byte for byte. Raw content is put on disk
 * with writeFileAtomic, then a reader is asked for a value or a write is made and the whole file
 * compared. Reads fall back to the caller's default when the file, section or key is missing,
 * while a write that fails throws FileError. The last part runs a table of cases, each on a file
 * of its own, through one loop that picks the call by the kind of question.
 */
#include "core/settings/ProfileFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

using namespace mirview;

// Leading blanks are skipped, then come an optional sign and decimal digits, or "0x" or "$" and
// hex digits, up to the very end of the value. Anything else, such as a trailing blank, a tab in
// front or a prefix without digits, gives the default. As an example, 0x2580 is 2*4096 + 5*256 +
// 8*16 = 9600. Decimal values must fit an int: 2147483647 is read, 2147483648 is not.
TEST(ProfileInteger, TheIntegerRule) {
    struct Case {
        Bytes value;
        // Rows that expect the default hold -1, the default the loop passes.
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
    // With -1 as the default the table cannot tell a parsed -1 from a refused value; with 7 as the
    // default, -1 can only have been parsed.
    EXPECT_EQ(parseProfileInteger("$FFFFFFFF", 7), -1);  // hex wraps into 32 bits
}

class ProfileFileTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, and path and file both need the directory,
    // so it stays first.
    test::TempDir dir;
    std::string path = dir.file("MIRVIEW.INI");
    ProfileFile file{path};
    // Writes past the ProfileFile, which was built before the content existed; the reads that
    // follow therefore also show that it picks up a file made after its construction.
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
    // Only MIRVIEW.INI is on disk, so this name of another letter case has to lead to it.
    ProfileFile otherCase(dir.file("MirView.ini"));
    EXPECT_EQ(otherCase.readString("DATA", "CALLSIGN", "x"), "JR1ABC");
}

TEST_F(ProfileFileTest, KeysAreLookedUpInTheirOwnSection) {
    store("[Dir]\r\nName=wrong\r\n[Font]\r\nName=IPAGothic\r\nSize=12\r\n");
    // The same key stands in an earlier section, so a search that ignored section headers would
    // give "wrong".
    EXPECT_EQ(file.readString("Font", "Name", "SYSTEM"), "IPAGothic");
    EXPECT_EQ(file.readString("Comm", "Name", "none"), "none");
}

TEST_F(ProfileFileTest, LongValuesAreCutAt1023) {
    store("[Data]\r\nSign=" + Bytes(5000, 'x') + "\r\n");
    EXPECT_EQ(file.readString("Data", "Sign", ""), Bytes(1023, 'x'));
}

TEST_F(ProfileFileTest, BooleansFollowTheIntegerRule) {
    // Every nonzero integer is true, so -3 is. "yes" and "1.5" are not integers and come out as
    // the default, false. B is asked with the default true to show that its 0 is really read.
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
    // The replaced line takes the caller's spelling of the key, while the header keeps its own
    // "[Data]". ToolBar goes in before the blank line that closes the section, not after it, and
    // [Comm] is added last because no such section existed.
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
        // Only part of the message is compared, so its wording may change as long as it names the
        // file.
        EXPECT_NE(std::string(e.what()).find("notadir/MIRVIEW.INI"), std::string::npos);
    }
}

TEST_F(ProfileFileTest, BadBytesAndHugeLinesStillGiveValues) {
    // The explicit length keeps the leading NUL, at which a plain C string would end. After a line
    // of ten million bytes and more, lone CR and lone LF must still end lines for the two sections
    // to be found; Size=x is no integer and gives the default.
    store(Bytes("\x00\xff\x82[Data\r\r\n", 9) + Bytes(10 * 1024 * 1024, 'z') +
          "\r[Data]\rCallSign=\x82\xa0Z\r[Font]\nSize=x");
    EXPECT_EQ(file.readString("Data", "CallSign", ""), "\x82\xa0Z");
    EXPECT_EQ(file.readInteger("Font", "Size", 10), 10);
}

// What the profile functions of Windows read from a file, and what a write leaves in it.
namespace {

enum class Ask { ReadString, ReadInteger, WriteString };

// One row serves all three questions because numbers are kept as text too. For ReadInteger both
// given and expected must be decimal digits, since the loop passes them to std::stoi, which throws
// on anything else.
struct ProfileCase {
    const char* what;
    Bytes content;  // the file before
    Ask ask;
    Bytes section;
    Bytes key;
    Bytes given;     // the default of a read (decimal for an integer), the value of a write
    Bytes expected;  // the value read (decimal for an integer), the whole file after a write
};

// These strings are built at run time in the order they are defined, and the table below joins
// them into its rows, so they must stay above it.
const Bytes kBom = "\xEF\xBB\xBF";
// Shift-JIS: "ア" 83 41 and "ヂ" 83 61 differ only in an ASCII letter's case bit of their
// trail bytes; "ゾ" 83 5D has "]" as its trail byte.
const Bytes kA = "\x83\x41", kDi = "\x83\x61", kZo = "\x83\x5d";

// Order matters in the long quoted value: the quotes come off first and the cut at 1023 follows,
// so the result is 1023 "x" and not a quote with 1022 of them. A lone quote stays since one byte
// cannot both open and close. With a section present twice, a key found only in the second reads
// as missing, and a write adds it to the first, leaving the second as it was.
const ProfileCase kProfileCases[] = {
    // One pair of matching quotes is taken off, after the blanks around the value.
    {"double quotes", "[Data]\r\nInyou=\"> \"\r\n", Ask::ReadString, "Data", "Inyou", ">", "> "},
    {"single quotes", "[Data]\r\nInyou='> '\r\n", Ask::ReadString, "Data", "Inyou", ">", "> "},
    {"quoted integer", "[Comm]\r\nBaudRate=\"9600\"\r\n", Ask::ReadInteger, "Comm", "BaudRate", "19200", "9600"},
    {"quotes inside blanks", "[Data]\r\nSign = \"de JR1ABC\" \r\n", Ask::ReadString, "Data", "Sign", "", "de JR1ABC"},
    {"empty quotes", "[Data]\r\nSign=\"\"\r\n", Ask::ReadString, "Data", "Sign", "x", ""},
    {"only the outer pair", "[Data]\r\nSign=\"\"a\"b\"\"\r\n", Ask::ReadString, "Data", "Sign", "", "\"a\"b\""},
    {"quotes that differ stay", "[Data]\r\nSign=\"de'\r\n", Ask::ReadString, "Data", "Sign", "", "\"de'"},
    {"a lone quote stays", "[Data]\r\nSign=\"\r\n", Ask::ReadString, "Data", "Sign", "", "\""},
    {"a quote inside stays", "[Data]\r\nSign=de \"X\"\r\n", Ask::ReadString, "Data", "Sign", "", "de \"X\""},
    {"quoted long value cut at 1023", "[Data]\r\nSign=\"" + Bytes(2000, 'x') + "\"\r\n", Ask::ReadString, "Data",
     "Sign", "", Bytes(1023, 'x')},

    // A section present twice: only the first is looked in.
    {"key of the first section", "[Data]\r\nCallSign=FIRST\r\n[Data]\r\nCallSign=SECOND\r\n", Ask::ReadString, "Data",
     "CallSign", "", "FIRST"},
    {"key only in the second section", "[Data]\r\nCallSign=FIRST\r\n[Dir]\r\n[data]\r\nSign=de X\r\n", Ask::ReadString,
     "Data", "Sign", "none", "none"},
    {"write changes the first section", "[Data]\r\nCallSign=FIRST\r\n[Data]\r\nCallSign=SECOND\r\n", Ask::WriteString,
     "Data", "CallSign", "NEW", "[Data]\r\nCallSign=NEW\r\n[Data]\r\nCallSign=SECOND\r\n"},
    {"write adds to the first section", "[Data]\r\nCallSign=FIRST\r\n[Data]\r\nSign=de X\r\n", Ask::WriteString, "Data",
     "Sign", "de Y", "[Data]\r\nCallSign=FIRST\r\nSign=de Y\r\n[Data]\r\nSign=de X\r\n"},

    // Letter case is folded on ASCII letters only, never on the trail byte of a double-byte
    // character, and "]" as a trail byte does not end a section name.
    {"different Japanese sections", "[" + kA + "]\r\nKey=v\r\n", Ask::ReadString, kDi, "Key", "none", "none"},
    {"different Japanese keys", "[Data]\r\n" + kA + "=v\r\n", Ask::ReadString, "Data", kDi, "none", "none"},
    {"the same Japanese key", "[Data]\r\n" + kDi + "=v\r\n", Ask::ReadString, "Data", kDi, "none", "v"},
    {"letters folded around Japanese", "[da" + kA + "ta]\r\n" + kA + "b=v\r\n", Ask::ReadString, "DA" + kA + "TA",
     kA + "B", "none", "v"},
    {"trail byte ] in a section name", "[" + kZo + "]\r\nKey=v\r\n", Ask::ReadString, kZo, "Key", "none", "v"},
    {"section name not cut at its trail byte", "[" + kZo + "]\r\nKey=v\r\n", Ask::ReadString, "\x83", "Key", "none",
     "none"},
    {"write into a section whose name ends in ]", "[" + kZo + "]\r\nKey=old\r\n", Ask::WriteString, kZo, "Key", "new",
     "[" + kZo + "]\r\nKey=new\r\n"},
    {"write does not mix Japanese keys", "[Data]\r\n" + kA + "=old\r\n", Ask::WriteString, "Data", kDi, "new",
     "[Data]\r\n" + kA + "=old\r\n" + kDi + "=new\r\n"},

    // A UTF-8 byte-order mark is skipped for reading and kept on writing.
    {"first section after a mark", kBom + "[Data]\r\nCallSign=JR1ABC\r\n", Ask::ReadString, "Data", "CallSign", "",
     "JR1ABC"},
    {"write keeps the mark and one section", kBom + "[Data]\r\nCallSign=OLD\r\n", Ask::WriteString, "Data", "CallSign",
     "NEW", kBom + "[Data]\r\nCallSign=NEW\r\n"},
    {"new key after a mark", kBom + "[Data]\r\nCallSign=OLD\r\n", Ask::WriteString, "Data", "Sign", "de OLD",
     kBom + "[Data]\r\nCallSign=OLD\r\nSign=de OLD\r\n"},
    {"a file of only a mark", kBom, Ask::WriteString, "Data", "CallSign", "NEW", kBom + "[Data]\r\nCallSign=NEW\r\n"},
};

}  // namespace

TEST(ProfileFileAsWindowsReadsIt, EachCase) {
    for (const ProfileCase& c : kProfileCases) {
        // Names the row in a failure message, as all rows share the same few checks.
        SCOPED_TRACE(c.what);
        // A new directory for each row keeps the result of one write out of the next case.
        test::TempDir dir;
        const std::string path = dir.file("MIRVIEW.INI");
        writeFileAtomic(path, c.content);
        const ProfileFile file(path);
        switch (c.ask) {
            case Ask::ReadString:
                EXPECT_EQ(file.readString(c.section, c.key, c.given), c.expected);
                break;
            case Ask::ReadInteger:
                EXPECT_EQ(file.readInteger(c.section, c.key, std::stoi(c.given)), std::stoi(c.expected));
                break;
            case Ask::WriteString:
                file.writeString(c.section, c.key, c.given);
                // The whole file is compared, so a write that touches any other byte, such as a
                // mark or a second section, fails too.
                EXPECT_EQ(test::fileBytes(path), c.expected);
                break;
        }
    }
}
