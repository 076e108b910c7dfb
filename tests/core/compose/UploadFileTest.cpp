// The upload file: write blocks in front of what it held, byte for byte, CR LF after every line.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/compose/Reply.h"
#include "core/compose/UploadFile.h"
#include "core/settings/ProfileFile.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using test::fileBytes;
using test::TempDir;

class UploadFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir.file("up"));
        ProfileFile(settings()).writeString("Dir", "UpFile", dir.file("up/"));
    }
    std::string settings() const { return dir.file("MIRVIEW.INI"); }
    std::string upload() const { return dir.file("up/UpFile.TXT"); }

    TempDir dir;
};

TEST_F(UploadFileTest, FirstBlockCreatesTheFileAndLaterBlocksGoOnTop) {
    prependToUploadFile(settings(), buildCommandBlock("SALON", "first", {"one"}, "de JA1ABC"));
    EXPECT_EQ(fileBytes(upload()), "W SALON\r\nfirst\r\none\r\nde JA1ABC\r\n.\r\n");

    prependToUploadFile(settings(), buildCommandBlock("INFO", "second", {}, "de JA1ABC"));
    EXPECT_EQ(fileBytes(upload()),
              "W INFO\r\nsecond\r\nde JA1ABC\r\n.\r\n"
              "W SALON\r\nfirst\r\none\r\nde JA1ABC\r\n.\r\n");
}

TEST_F(UploadFileTest, OlderLinesFollowUnchangedWithCrLf) {
    // Lone CR, lone LF and a last line without its line end, as a user's editor may leave them.
    writeFileAtomic(upload(), "W QA\rold title\nbody\r\n.\r\n\r\nlast");
    prependToUploadFile(settings(), {"W SALON", "t", "", ".", "\x83\x41\x01\x82", ""});
    EXPECT_EQ(fileBytes(upload()),
              "W SALON\r\nt\r\n\r\n.\r\n\x83\x41\x01\x82\r\n\r\n"
              "W QA\r\nold title\r\nbody\r\n.\r\n\r\nlast\r\n");
}

TEST_F(UploadFileTest, TheOldBytesFollowTheNewBlockAsTheyStand) {
    const Lines block = {"W SALON", "t", "."};
    const Bytes blockBytes = "W SALON\r\nt\r\n.\r\n";
    const struct {
        const char* name;
        std::optional<Bytes> old;  // nothing: no upload file yet
        Bytes after;               // what follows the new block
    } cases[] = {
        {"no upload file", std::nullopt, ""},
        {"an empty file", "", ""},
        {"every line with its CR LF", "W QA\r\nold\r\n.\r\n", "W QA\r\nold\r\n.\r\n"},
        {"a last line without its line end", "W QA\r\nold\r\n.", "W QA\r\nold\r\n.\r\n"},
        {"a last line of one byte", "x", "x\r\n"},
        {"empty lines only", "\r\n\r\n", "\r\n\r\n"},
        {"NUL, Ctrl-Z and double-byte text", Bytes("a\0b\x1a\r\n\x83\x41\r\n", 10),
         Bytes("a\0b\x1a\r\n\x83\x41\r\n", 10)},
        {"a lone CR at the end", "old\r", "old\r\n"},
        {"a lone LF first", "\nold\r\n", "\r\nold\r\n"},
        {"a lone CR before a CR LF", "a\r\r\nb", "a\r\n\r\nb\r\n"},
        {"LF CR", "\n\r", "\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(upload());
        if (c.old) writeFileAtomic(upload(), *c.old);
        prependLinesToFile(upload(), block);
        EXPECT_EQ(fileBytes(upload()), blockBytes + c.after);
    }
}

TEST_F(UploadFileTest, TheOldPartIsTheOldLinesEachWithCrLf) {
    // Every text of up to four bytes of a letter, CR and LF: the result is the new block, then
    // the old file's lines, each with CR LF.
    const char alphabet[] = {'a', '\r', '\n'};
    std::vector<Bytes> texts = {""};
    for (std::size_t from = 0; texts[from].size() < 4; ++from) {
        for (char c : alphabet) texts.push_back(texts[from] + c);
    }
    for (const Bytes& old : texts) {
        SCOPED_TRACE(::testing::PrintToString(old));
        writeFileAtomic(upload(), old);
        prependLinesToFile(upload(), {"new"});
        EXPECT_EQ(fileBytes(upload()), "new\r\n" + joinLinesCrLf(splitLines(old)));
    }
}

TEST_F(UploadFileTest, ALargeFileIsKeptByteForByte) {
    Bytes old;
    for (int i = 0; old.size() < (3u << 20); ++i) old += "line " + std::to_string(i) + " \x83\x41\r\n";
    const struct {
        Bytes last;   // what the file ends with after its CR LF lines
        Bytes after;  // what those bytes become
    } ends[] = {{"", ""}, {"no line end", "no line end\r\n"}, {"\n", "\r\n"}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.last);
        writeFileAtomic(upload(), old + end.last);
        prependLinesToFile(upload(), {"W SALON", "."});
        EXPECT_EQ(fileBytes(upload()), "W SALON\r\n.\r\n" + old + end.after);
    }
}

TEST_F(UploadFileTest, AnExistingFileOfAnyLetterCaseIsTheUploadFile) {
    writeFileAtomic(dir.file("up/UPFILE.TXT"), "old\r\n");
    EXPECT_EQ(uploadFilePath(settings()), dir.file("up/UPFILE.TXT"));
    prependToUploadFile(settings(), {"new"});
    EXPECT_EQ(fileBytes(dir.file("up/UPFILE.TXT")), "new\r\nold\r\n");
    EXPECT_FALSE(std::filesystem::exists(upload()));
}

TEST_F(UploadFileTest, AnEmptyDirectorySettingMeansTheCurrentDirectory) {
    ProfileFile(settings()).writeString("Dir", "UpFile", "");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(uploadFilePath(settings()), "UpFile.TXT");
    prependToUploadFile(settings(), {"W SALON"});
    std::filesystem::current_path(before);
    EXPECT_EQ(fileBytes(dir.file("UpFile.TXT")), "W SALON\r\n");
}

TEST_F(UploadFileTest, ADirectorySettingIsShiftJisText) {
    // "送信" in the settings file names the directory the file system spells in UTF-8.
    std::filesystem::create_directory(dir.file("\xe9\x80\x81\xe4\xbf\xa1"));
    ProfileFile(settings()).writeString("Dir", "UpFile", dir.file("\x91\x97\x90\x4d/"));
    prependToUploadFile(settings(), {"W SALON"});
    EXPECT_EQ(fileBytes(dir.file("\xe9\x80\x81\xe4\xbf\xa1/UpFile.TXT")), "W SALON\r\n");
    EXPECT_EQ(workFilePath(dir.file("\x91\x97\x90\x4d/")), dir.file("\xe9\x80\x81\xe4\xbf\xa1/tmp.$$$"));
}

TEST_F(UploadFileTest, AMissingDirectoryIsAnErrorNamingThePath) {
    ProfileFile(settings()).writeString("Dir", "UpFile", dir.file("gone/"));
    try {
        prependToUploadFile(settings(), {"W SALON"});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), dir.file("gone/UpFile.TXT"));
        EXPECT_NE(std::string(error.what()).find(dir.file("gone/UpFile.TXT")), std::string::npos);
    }
}

TEST_F(UploadFileTest, AFailedWriteLeavesTheOldContentWhole) {
    const Bytes old = joinLinesCrLf(buildCommandBlock("SALON", "kept", {"a line of the older message"}, "de JA1ABC"));
    writeFileAtomic(upload(), old);
    // A file size limit makes the write fail part way, for any user.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = old.size() + 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(prependToUploadFile(settings(), buildCommandBlock("INFO", "new", {"more than eight bytes"}, "de")),
                 FileError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(fileBytes(upload()), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("up")), std::filesystem::directory_iterator()),
              1);
}

TEST_F(UploadFileTest, AFailedWriteLeavesAnOldFileOfAnyShapeAsItWas) {
    for (const Bytes& old : {Bytes("W QA\r\nlast line without its end"), Bytes("lone\nline\rends\r\n"), Bytes()}) {
        SCOPED_TRACE(old);
        writeFileAtomic(upload(), old);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = old.size() + 4;
        ::setrlimit(RLIMIT_FSIZE, &small);
        EXPECT_THROW(prependLinesToFile(upload(), {"W INFO", "more than four bytes", "."}), FileError);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(fileBytes(upload()), old);
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(dir.file("up")), std::filesystem::directory_iterator()),
            1);
    }
}

TEST_F(UploadFileTest, AnUploadFileThatCannotBeReadIsNotReplaced) {
    std::filesystem::create_directory(upload());  // in the way, and unreadable as a file
    EXPECT_THROW(prependToUploadFile(settings(), {"W SALON"}), FileError);
    EXPECT_TRUE(std::filesystem::is_directory(upload()));
}

TEST(WorkFile, IsTmpInTheWorkDirectoryInAnyLetterCase) {
    TempDir dir;
    EXPECT_EQ(workFilePath(dir.path()), dir.file("tmp.$$$"));
    writeFileAtomic(dir.file("TMP.$$$"), "");
    EXPECT_EQ(workFilePath(dir.path()), dir.file("TMP.$$$"));
}

TEST(CommandBlock, RoomAndReplyBlocks) {
    struct Case {
        Lines body;
        Bytes sign;
        Bytes expected;
    } cases[] = {
        {{"text", "", ".", "end"}, "de JA1ABC", "W SALON\r\ntitle\r\ntext\r\n\r\n.\r\nend\r\nde JA1ABC\r\n.\r\n"},
        {{}, "de JA1ABC", "W SALON\r\ntitle\r\nde JA1ABC\r\n.\r\n"},
        {{"text"}, "", "W SALON\r\ntitle\r\ntext\r\n\r\n.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinLinesCrLf(buildCommandBlock("SALON", "title", c.body, c.sign)), c.expected);
    EXPECT_EQ(joinLinesCrLf(buildCommandBlock("", "", {}, "s")), "W \r\n\r\ns\r\n.\r\n");
}

TEST(CommandBlock, TheFirstLineOfADotAloneIsFound) {
    const struct {
        Lines text;
        std::optional<std::size_t> line;
    } cases[] = {
        {{"hello", "", "bye"}, std::nullopt},
        {{}, std::nullopt},
        {{"hello", ".", "W SALON", "."}, 2},
        {{"hello", "bye", "."}, 3},
        {{"."}, 1},
        // The board compares the whole line: a blank after the dot, or a second dot, is text.
        {{"hello", ". ", "bye"}, std::nullopt},
        {{"hello", "..", " ."}, std::nullopt},
        {{"\x81\x44"}, std::nullopt},  // the full-width dot
    };
    for (const auto& c : cases) EXPECT_EQ(firstEndMarkLine(c.text), c.line) << joinLinesCrLf(c.text);
}

TEST(CommandBlock, MailBlocksOnePerRecipientInOrder) {
    const Bytes jr = "W JR1ABC\r\nmeeting\r\n\r\nline 1\r\nline 2\r\n\r\nde JA1ABC\r\n.\r\n";
    const Bytes jh = "W JH1XYZ\r\nmeeting\r\n\r\nline 1\r\nline 2\r\n\r\nde JA1ABC\r\n.\r\n";
    const Bytes je = "W JE1QRP\r\nmeeting\r\n\r\nline 1\r\nline 2\r\n\r\nde JA1ABC\r\n.\r\n";
    const Lines text{"line 1", "line 2"};
    const struct {
        Lines recipients;
        Bytes title;
        Lines text;
        Bytes expected;
    } cases[] = {
        {{"JR1ABC", "JH1XYZ", "JE1QRP"}, "meeting", text, jr + jh + je},
        // The same callsign twice gives the same block twice.
        {{"JR1ABC", "JR1ABC"}, "meeting", text, jr + jr},
        // An empty title and text: the title line, then two empty lines before the signature.
        {{"JR1ABC"}, "", {}, "W JR1ABC\r\n\r\n\r\n\r\nde JA1ABC\r\n.\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinLinesCrLf(buildMailBlocks(c.recipients, c.title, c.text, "de JA1ABC")), c.expected);
}

// The reply's whole block, from the article node's label to the upload file.
TEST_F(UploadFileTest, ReplyBlocksFromTheLabel) {
    const Bytes title40 = "0123456789012345678901234567890123456789";
    Bytes kanji20;  // twenty times "漢", 40 bytes
    for (int i = 0; i < 20; ++i) kanji20 += "\x8a\xbf";
    struct Case {
        Bytes label;
        Bytes userCall;
        Bytes firstTwoLines;
    } cases[] = {
        {"SALON #0123/QQ1ABC  [Meeting on Sunday ]", "JA1ABC", "W SALON\r\nRe: Meeting on Sunday \r\n"},
        // A mail to the user goes back to the six-byte author field, a shorter call's blank included.
        {"JA1ABC #0003/JR1AB   [hello ]", "JA1ABC", "W JR1AB \r\nRe: hello \r\n"},
        {"JA1ABC #0004/JH1XYZ  [Re: hello]", "JA1ABC", "W JH1XYZ\r\nRe: hello\r\n"},
        // The user's call is compared exactly.
        {"ja1abc #0005/JH1XYZ  [x]", "JA1ABC", "W ja1abc\r\nRe: x\r\n"},
        // A seven-byte token: the title scan stops at byte 62, after 39 bytes of the title.
        {"SALON12 #0001/QQ1ABC  [" + title40 + "]", "JA1ABC", "W SALON12\r\nRe: " + title40.substr(0, 39) + "\r\n"},
        {"SALON #0001/QQ1ABC  [" + title40 + "]", "JA1ABC", "W SALON\r\nRe: " + title40 + "\r\n"},
        {"INFO #0045/QQ0RBS  []", "JA1ABC", "W INFO\r\nRe: \r\n"},
        {"QA #0007/JE1QRP  [RE:TNC]", "JA1ABC", "W QA\r\nRE:TNC\r\n"},
        {"QA #0007/JE1QRP  [re]", "JA1ABC", "W QA\r\nre\r\n"},
        {"QA #0007/JE1QRP  [rE x]", "JA1ABC", "W QA\r\nRe: rE x\r\n"},
        {"QA #0007/JE1QRP  [\x82\x73\x82\x6d\x82\x62 ]", "JA1ABC", "W QA\r\nRe: \x82\x73\x82\x6d\x82\x62 \r\n"},
        // "ゾーン": the second byte of "ゾ" is 5D, the byte of "]", and ends no title.
        {"QA #0007/JE1QRP  [\x83\x5d\x81\x5b\x83\x93]", "JA1ABC", "W QA\r\nRe: \x83\x5d\x81\x5b\x83\x93\r\n"},
        // A double-byte character across byte 62, or a lead byte the capture's title cut left
        // alone, is left out whole.
        {"QA #0007/JE1QRP  [ab\x8a]", "JA1ABC", "W QA\r\nRe: ab\r\n"},
        {"SALON12 #0001/QQ1ABC  [" + kanji20 + "]", "JA1ABC", "W SALON12\r\nRe: " + kanji20.substr(0, 38) + "\r\n"},
        // A token longer than 12 bytes is cut at 12, and the title is read from byte 29 as it stands.
        {"ABCDEFGHIJKLMN #0001/QQ1ABC  [t]", "JA1ABC", "W ABCDEFGHIJKL\r\nRe:  [t\r\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(upload());
        const ReplyHeading heading = replyHeadingFromLabel(c.label, c.userCall);
        prependToUploadFile(settings(), buildCommandBlock(heading.target, heading.title, {">body"}, "de JA1ABC"));
        EXPECT_EQ(fileBytes(upload()), c.firstTwoLines + ">body\r\nde JA1ABC\r\n.\r\n") << c.label;
    }
}

TEST(Quote, EveryLineAsStoredBehindTheMark) {
    const Lines stored{"\x83\x41\x83\x93", "", std::string("\x82\x01\x00\x7f", 4), "\xa0\xfd"};
    EXPECT_EQ(quoteLines(stored, ">"),
              (Lines{">\x83\x41\x83\x93", ">", std::string(">\x82\x01\x00\x7f", 5), ">\xa0\xfd"}));
    EXPECT_EQ(quoteLines(stored, ""), stored);
    EXPECT_EQ(quoteLines({"a"}, "\x81\x84 "), Lines{"\x81\x84 a"});
    EXPECT_TRUE(quoteLines({}, ">").empty());
}

}  // namespace
}  // namespace mirview
