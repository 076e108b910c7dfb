#include "core/settings/ReadMarks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"

using namespace mirview;

namespace {

// Node texts as the reader makes them: blanks, brackets and Shift-JIS in the title.
const Bytes kMeeting = "SALON #0121/QQ1ABC  [Meeting ]";
const Bytes kJapanese = "SALON #0122/JH1XYZ  [\x83\x65\x83\x58\x83\x67 a b]";
const Bytes kMail = "JA1ABC #0007/JR1ABC  [\x82\xb1\x82\xf1]";

}  // namespace

TEST(ReadMarks, LastFromOneRunToTheNext) {
    test::TempDir dir;
    const std::string path = dir.file(kReadMarkFileName);
    {
        ReadMarks marks;
        marks.load(path);  // no file yet: nothing read
        EXPECT_EQ(marks.size(), 0u);
        EXPECT_TRUE(marks.mark(kMeeting));
        EXPECT_TRUE(marks.mark(kJapanese));
        EXPECT_FALSE(marks.mark(kMeeting));  // read twice is read once
        EXPECT_TRUE(marks.unsaved());
        marks.save(path);
        EXPECT_FALSE(marks.unsaved());
    }
    EXPECT_EQ(test::fileBytes(path), kMeeting + "\r\n" + kJapanese + "\r\n");
    ReadMarks next;
    next.load(path);
    EXPECT_TRUE(next.contains(kMeeting));
    EXPECT_TRUE(next.contains(kJapanese));
    EXPECT_FALSE(next.contains(kMail));
    EXPECT_FALSE(next.contains("SALON #0121/QQ1ABC  [Meeting]"));  // another title
    EXPECT_FALSE(next.unsaved());
}

// A file of another letter case is the file; its line ends may be any; empty lines mark nothing.
TEST(ReadMarks, TheFileIsFoundWithoutRegardToCase) {
    test::TempDir dir;
    writeFileAtomic(dir.file("READMARK.TXT"), kMeeting + "\n\r\n" + kMail);
    ReadMarks marks;
    marks.load(dir.file(kReadMarkFileName));
    EXPECT_EQ(marks.size(), 2u);
    EXPECT_TRUE(marks.contains(kMail));
    EXPECT_FALSE(marks.contains(""));
    marks.mark(kJapanese);
    marks.save(dir.file(kReadMarkFileName));
    EXPECT_FALSE(std::filesystem::exists(dir.file(kReadMarkFileName)));
    EXPECT_EQ(test::fileBytes(dir.file("READMARK.TXT")), kMeeting + "\r\n" + kMail + "\r\n" + kJapanese + "\r\n");
}

// Two windows on one directory: the second save keeps what the first one marked.
TEST(ReadMarks, ASaveKeepsWhatAnotherWindowMarked) {
    test::TempDir dir;
    const std::string path = dir.file(kReadMarkFileName);
    ReadMarks first;
    ReadMarks second;
    first.load(path);
    second.load(path);
    first.mark(kMeeting);
    second.mark(kMail);
    first.save(path);
    second.save(path);
    EXPECT_EQ(test::fileBytes(path), kMail + "\r\n" + kMeeting + "\r\n");
    EXPECT_TRUE(second.contains(kMeeting));
}

// An author holding a line end is noise on the link: its article counts as read for this run,
// but it cannot be a line of the file, and the other marks are not split by it.
TEST(ReadMarks, AMarkHoldingALineEndLastsThisRunOnly) {
    test::TempDir dir;
    const std::string path = dir.file(kReadMarkFileName);
    for (const Bytes& broken : {Bytes("SALON #0001/QQ\n1AB  [x]"), Bytes("SALON #0002/QQ\r1AB  [x]")}) {
        ReadMarks marks;
        marks.mark(broken);
        marks.mark(kMeeting);
        marks.save(path);
        EXPECT_TRUE(marks.contains(broken));
        EXPECT_EQ(test::fileBytes(path), kMeeting + "\r\n");
    }
}

// A file that cannot be replaced leaves the old one whole and says which file it is.
TEST(ReadMarks, AFailedSaveKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.file("sub/") + kReadMarkFileName;
    std::filesystem::create_directories(dir.file("sub/") + kReadMarkFileName);  // a directory in its place
    ReadMarks marks;
    marks.mark(kMeeting);
    try {
        marks.save(path);
        FAIL() << "saved over a directory";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path().find(kReadMarkFileName) != std::string::npos, true) << error.what();
    }
    EXPECT_TRUE(marks.unsaved());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}
