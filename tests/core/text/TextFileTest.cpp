#include "core/text/TextFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

#include "tests/support/TempDir.h"

using namespace mirview;

TEST(SplitLines, LineEnds) {
    struct Case {
        const char* name;
        Bytes text;
        Lines lines;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lone cr", "a\rb\r", {"a", "b"}},
        {"lone lf", "a\nb", {"a", "b"}},
        {"mixed and empty lines", "a\r\n\r\n\rb\n\n", {"a", "", "", "b", ""}},
        {"no final line end", "a\r\nlast", {"a", "last"}},
        {"empty text", "", {}},
        {"only a line end", "\r\n", {""}},
        {"binary bytes kept", Bytes("\x00\x82\xa0\xff", 4), {Bytes("\x00\x82\xa0\xff", 4)}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.name;
}

TEST(JoinLines, CrLfAfterEveryLine) {
    EXPECT_EQ(joinLinesCrLf({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(joinLinesCrLf({}), "");
}

TEST(Files, AtomicWriteReplacesAndKeepsOldContentOnFailure) {
    test::TempDir dir;
    const std::string path = dir.file("x.txt");
    writeLinesAtomic(path, {"one"});
    writeLinesAtomic(path, {"two", "three"});
    EXPECT_EQ(*readFileBytes(path), "two\r\nthree\r\n");

    // A write that fails half-way (the file size limit, which holds for root too).
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4;
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(writeLinesAtomic(path, {"much longer than four bytes"}), FileError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(*readFileBytes(path), "two\r\nthree\r\n");
    EXPECT_THROW(writeLinesAtomic(dir.file("missing/dir/x.txt"), {"a"}), FileError);
}

TEST(Files, ErrorNamesTheFile) {
    test::TempDir dir;
    try {
        readLinesOrThrow(dir.file("absent.txt"));
        FAIL();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("absent.txt"), std::string::npos);
        EXPECT_EQ(e.path(), dir.file("absent.txt"));
    }
}

TEST(Files, NamesMatchWithoutRegardToCase) {
    test::TempDir dir;
    appendToFile(dir.file("upfile.txt"), "old\r\n");
    EXPECT_EQ(resolveNoCase(dir.file("UpFile.TXT")), dir.file("upfile.txt"));
    EXPECT_TRUE(existsNoCase(dir.file("UPFILE.TXT")));
    writeLinesAtomic(dir.file("UPFILE.TXT"), {"new"});  // the existing file, not a second one
    EXPECT_EQ(*readFileBytes(dir.file("upfile.txt")), "new\r\n");
    EXPECT_FALSE(readFileBytes(dir.file("UPFILE.TXT")).has_value());
    // A new file gets the spelling asked for.
    writeLinesAtomic(dir.file("RoomList.TXT"), {"r"});
    EXPECT_TRUE(readFileBytes(dir.file("RoomList.TXT")).has_value());
    EXPECT_TRUE(removeNoCase(dir.file("ROOMLIST.txt")));
    EXPECT_FALSE(existsNoCase(dir.file("RoomList.TXT")));
}

TEST(Files, AppendStaysAppend) {
    test::TempDir dir;
    appendToFile(dir.file("a.log"), "1");
    appendToFile(dir.file("A.LOG"), "2");
    EXPECT_EQ(*readFileBytes(dir.file("a.log")), "12");
}
