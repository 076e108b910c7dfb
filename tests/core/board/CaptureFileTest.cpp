#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <functional>

#include "core/board/CaptureFile.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using test::fileBytes;
using test::TempDir;

TEST(CaptureFile, OpensOnceAppendsAndNamesAPathItCannotCreate) {
    TempDir dir;
    writeFileAtomic(dir.file("LOG.$$$"), "left over\r\n");
    CaptureFile capture;
    EXPECT_FALSE(capture.close());
    ASSERT_TRUE(capture.open(dir.file("log.$$$")));
    EXPECT_FALSE(capture.open(dir.file("other.$$$")));
    capture.append("new", 3);
    EXPECT_TRUE(capture.flush());
    EXPECT_EQ(fileBytes(dir.file("LOG.$$$")), "left over\r\nnew");
    capture.append("\r\nmore", 6);
    EXPECT_TRUE(capture.close());
    EXPECT_FALSE(capture.close());
    EXPECT_FALSE(capture.isOpen());
    EXPECT_EQ(fileBytes(dir.file("LOG.$$$")), "left over\r\nnew\r\nmore");
    EXPECT_FALSE(existsNoCase(dir.file("other.$$$")));

    const std::string missing = dir.file("no-such-dir/log.$$$");
    try {
        capture.open(missing);
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_FALSE(capture.isOpen());
}

TEST(CaptureFile, WritesWhatIsBufferedWhenItGoes) {
    TempDir dir;
    {
        CaptureFile capture;
        ASSERT_TRUE(capture.open(dir.file("log.$$$")));
        capture.append("SALON>", 6);
    }
    EXPECT_EQ(fileBytes(dir.file("log.$$$")), "SALON>");
}

// A capture on a disk that takes no more than a few bytes (the file size limit, which holds for
// root too): the failed write loses nothing, closing reports it and keeps the capture open, and
// once the disk has room the next flush writes every byte.
TEST(CaptureFile, AFailedWriteKeepsTheBytesAndCloseReportsItAndStaysOpen) {
    TempDir dir;
    const std::string path = dir.file("log.$$$");
    CaptureFile capture;
    ASSERT_TRUE(capture.open(path));
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>('a' + i % 26);
    capture.append(bytes.data(), bytes.size());
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 100;  // part of a write gets through, the rest fails
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool flushed = capture.flush();
    std::string closeError;
    try {
        capture.close();
    } catch (const FileError& e) {
        closeError = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(flushed);
    EXPECT_NE(closeError.find(path), std::string::npos) << closeError;
    EXPECT_TRUE(capture.isOpen());
    EXPECT_FALSE(capture.open(dir.file("other.$$$")));
    EXPECT_TRUE(capture.flush());
    EXPECT_EQ(fileBytes(path), bytes);
    EXPECT_TRUE(capture.close());
    EXPECT_EQ(fileBytes(path), bytes);
}

// Another user who can put a name where the capture goes must not make the program write board
// text into a file of his choice: what is not a regular file of the user's is refused, named,
// and left as it was.
TEST(CaptureFile, RefusesWhatIsNoRegularFileOfTheUsersAndLeavesItUntouched) {
    struct Trap {
        const char* name;
        std::function<void(const std::string& capture, const std::string& target)> lay;
    };
    std::vector<Trap> traps = {
        {"link to a file", [](const std::string& c, const std::string& t) { ::symlink(t.c_str(), c.c_str()); }},
        {"link to a missing file",
         [](const std::string& c, const std::string& t) { ::symlink((t + ".new").c_str(), c.c_str()); }},
        {"link in another letter case",
         [](const std::string& c, const std::string& t) {
             ::symlink(t.c_str(), (c.substr(0, c.size() - 7) + "LOG.$$$").c_str());
         }},
        {"directory", [](const std::string& c, const std::string&) { ::mkdir(c.c_str(), 0700); }},
        {"FIFO", [](const std::string& c, const std::string&) { ::mkfifo(c.c_str(), 0600); }},
    };
    // Only root can give a file away.
    if (::geteuid() == 0) {
        traps.push_back({"another user's file", [](const std::string& c, const std::string&) {
                             writeFileAtomic(c, "");
                             [[maybe_unused]] int r = ::chown(c.c_str(), 65534, 65534);
                         }});
    }
    for (const Trap& trap : traps) {
        SCOPED_TRACE(trap.name);
        TempDir dir;
        const std::string path = dir.file("log.$$$");
        const std::string target = dir.file("target.txt");
        writeFileAtomic(target, "the user's own file\r\n");
        trap.lay(path, target);
        CaptureFile capture;
        try {
            capture.open(path);
            ADD_FAILURE() << "opened";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_FALSE(capture.isOpen());
        EXPECT_EQ(fileBytes(target), "the user's own file\r\n");
        EXPECT_FALSE(existsNoCase(target + ".new"));
        EXPECT_FALSE(captureFileAt(path));
    }
}

// The capture is made only in a directory of the user's that no one else can write.
TEST(CaptureFile, RefusesAWorkDirectoryOthersCanWrite) {
    struct Case {
        const char* name;
        mode_t mode;
        bool usable;
    };
    for (const Case& c : {Case{"the user's alone", 0700, true}, Case{"readable by all", 0755, true},
                          Case{"writable by the group", 0770, false}, Case{"writable by all", 0777, false},
                          Case{"shared like /tmp", 01777, false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), c.mode), 0);
        const std::string path = dir.file("log.$$$");
        CaptureFile capture;
        if (c.usable) {
            EXPECT_TRUE(capture.open(path));
            EXPECT_TRUE(capture.close());
            EXPECT_TRUE(captureFileAt(path));
            continue;
        }
        try {
            capture.open(path);
            ADD_FAILURE() << "opened";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_FALSE(existsNoCase(path));
        writeFileAtomic(path, "left over\r\n");
        EXPECT_FALSE(captureFileAt(path)) << "nothing is filed from such a directory";
    }
}

}  // namespace
}  // namespace mirview
