// The sent file: the blocks a call sent leave the upload file for Sent.TXT, newest last, and
// nothing is lost on the way.

#include "core/compose/SentFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <filesystem>

#include "core/compose/UploadFile.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using test::fileBytes;
using test::TempDir;

// Stands for "no such file" in the tables. put() writes nothing for it, and the comparisons after
// a move rely on fileBytes() giving this same text for an absent path, which keeps an absent file
// apart from an empty one.
const Bytes kMissing = "<missing>";

// One complete block as file bytes. The title also goes into the body, so block("SALON", "first")
// is W SALON, first, a line of first, de JA1ABC and the closing dot, 47 bytes with the line ends.
Bytes block(const Bytes& target, const Bytes& title) {
    return joinLinesCrLf(buildCommandBlock(target, title, {"a line of " + title}, "de JA1ABC"));
}

const Bytes kA = block("SALON", "first");
const Bytes kB = block("INFO", "second");
const Bytes kNew = block("SALON", "written during the call");

struct MoveCase {
    const char* name;
    // Kept apart from uploadNow because the upload file can change while the call runs; a block
    // moves when it is found in both.
    Bytes sent;        // the upload file as the call sent it
    Bytes uploadNow;   // the upload file after the call; kMissing: none
    Bytes sentBefore;  // Sent.TXT before; kMissing: none
    std::size_t moved;
    Bytes uploadAfter;
    Bytes sentAfter;
};

class SentFileTest : public ::testing::Test {
protected:
    std::string upload() const { return dir.file("UpFile.TXT"); }
    std::string sentFile() const { return dir.file("Sent.TXT"); }
    // Does not delete a file that is already there, so a loop that reuses the paths has to remove
    // them first.
    void put(const std::string& path, const Bytes& content) const {
        if (content != kMissing) writeFileAtomic(path, content);
    }

    TempDir dir;
};

// In the cut upload, the first 12 bytes of kB end inside its title, after "seco", so kA alone
// counts as sent. Where nothing moves, no sent file is created; where everything moves, the upload
// file stays behind empty instead of being removed.
TEST_F(SentFileTest, SentBlocksMoveAndEverythingElseStays) {
    const MoveCase cases[] = {
        {"all sent", kA + kB, kA + kB, kMissing, 2, "", kA + kB},
        {"a block added during the call stays", kA + kB, kNew + kA + kB, kMissing, 2, kNew, kA + kB},
        {"newest last in the sent file", kB, kB, kA, 1, "", kA + kB},
        {"a new block the same as a sent one stays in front", kA, kA + kA, kMissing, 1, kA, kA},
        {"an upload cut inside a block moves the whole blocks only", kA + kB.substr(0, 12), kA + kB, kMissing, 1, kB,
         kA},
        {"lines outside blocks stay", "R 5\r\n" + kA, "R 5\r\n" + kA, kMissing, 1, "R 5\r\n", kA},
        {"a block changed since it was sent stays", kA, block("SALON", "edited"), kMissing, 0, block("SALON", "edited"),
         kMissing},
        {"a block without its end mark is none", "W SALON\r\ntitle\r\n", "W SALON\r\ntitle\r\n", kMissing, 0,
         "W SALON\r\ntitle\r\n", kMissing},
        {"nothing was sent", "", kA, kMissing, 0, kA, kMissing},
        {"an empty upload file", kA, "", kMissing, 0, "", kMissing},
        {"a missing upload file", kA, kMissing, kMissing, 0, kMissing, kMissing},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left; removing an absent file is no error.
        std::filesystem::remove(upload());
        std::filesystem::remove(sentFile());
        put(upload(), c.uploadNow);
        put(sentFile(), c.sentBefore);
        EXPECT_EQ(moveSentBlocks(upload(), c.sent), c.moved);
        EXPECT_EQ(fileBytes(upload()), c.uploadAfter);
        EXPECT_EQ(fileBytes(sentFile()), c.sentAfter);
    }
}

TEST_F(SentFileTest, FilesOfAnyLetterCaseAreTheOnesUsed) {
    writeFileAtomic(dir.file("upfile.txt"), kNew + kA);
    writeFileAtomic(dir.file("SENT.txt"), kB);
    EXPECT_EQ(moveSentBlocks(upload(), kA), 1u);
    EXPECT_EQ(fileBytes(dir.file("upfile.txt")), kNew);
    EXPECT_EQ(fileBytes(dir.file("SENT.txt")), kB + kA);
    // Two entries mean that no second file in the default spelling and no temporary file was left
    // beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

TEST_F(SentFileTest, AFailedWriteOfTheSentFileLeavesBothAsTheyWere) {
    writeFileAtomic(upload(), kA + kB);
    writeFileAtomic(sentFile(), kNew);
    // A file size limit makes the sent file's write fail part way, for any user.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // The hard limit is left as it is, so the soft limit can be raised again afterwards without
    // privileges.
    rlimit small = saved;
    // The new sent file would need kNew, kA and kB, 83 + 47 + 48 = 178 bytes; the limit is 138, so
    // the write breaks off inside kB.
    small.rlim_cur = kNew.size() + kA.size() + 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // An EXPECT and not an ASSERT: the test must go on to restore the limit even when nothing is
    // thrown.
    EXPECT_THROW(moveSentBlocks(upload(), kA + kB), FileError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(fileBytes(upload()), kA + kB);
    EXPECT_EQ(fileBytes(sentFile()), kNew);
}

TEST_F(SentFileTest, ASentFileThatCannotBeReadIsNotReplacedAndTheUploadStays) {
    writeFileAtomic(upload(), kA);
    // A missing sent file is simply created, but one that exists and cannot be read must stop the
    // move before the upload file loses its block.
    std::filesystem::create_directory(sentFile());  // in the way, and unreadable as a file
    EXPECT_THROW(moveSentBlocks(upload(), kA), FileError);
    EXPECT_EQ(fileBytes(upload()), kA);
}

TEST_F(SentFileTest, AFailedWriteOfTheUploadFileLosesNoBlock) {
    // A long block written during the call: the upload file's write fails where the short sent
    // file's did not, for any user.
    const Bytes longNew = block("SALON", std::string(400, 'x'));
    writeFileAtomic(upload(), longNew + kA);
    // By default this signal ends the process when a write passes the size limit; ignored, the
    // write returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // kA is 47 bytes, so the sent file fits under the limit of 55, while the upload file without
    // kA is still 837 bytes and does not. The test thus fixes the order of writes: the sent file
    // first, then the shortened upload file.
    small.rlim_cur = kA.size() + 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(moveSentBlocks(upload(), kA), FileError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The block is in both files, never in neither.
    EXPECT_EQ(fileBytes(upload()), longNew + kA);
    // The sent file is not rolled back: a block held twice is accepted, a lost one is not.
    EXPECT_EQ(fileBytes(sentFile()), kA);
}

TEST_F(SentFileTest, WhetherTheUploadFileHoldsABlock) {
    const struct {
        const char* name;
        Bytes content;
        bool holds;
    } cases[] = {
        {"missing", kMissing, false},
        {"empty", "", false},
        {"lines without a block", "R 5\r\nhello\r\n", false},
        {"a block without its end mark", "W SALON\r\ntitle\r\nde JA1ABC\r\n", false},
        {"one block", kA, true},
        {"a block after other lines, with LF line ends", "R 5\nW SALON\ntitle\n.\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(upload());
        put(upload(), c.content);
        EXPECT_EQ(uploadFileHoldsBlocks(upload()), c.holds);
        // A missing file has no bytes to pass on, so that row checks the path version alone.
        if (c.content != kMissing) {
            EXPECT_EQ(holdsWriteBlock(c.content), c.holds);
        }
    }
    // The last row left a regular file here, which would keep the directory from being created. An
    // unreadable path throws, whereas a missing file just answers false.
    std::filesystem::remove(upload());
    std::filesystem::create_directory(upload());
    EXPECT_THROW(uploadFileHoldsBlocks(upload()), FileError);
}

}  // namespace
}  // namespace mirview
