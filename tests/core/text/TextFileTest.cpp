#include "core/text/TextFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/settings/SideFiles.h"
#include "tests/support/TempDir.h"

extern char** environ;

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

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The names in `dir`, sorted.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the last change of `path` (not through a link) `secondsAgo` seconds back.
void age(const std::string& path, long secondsAgo) {
    const struct timespec when = {std::time(nullptr) - secondsAgo, 0};
    const struct timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

constexpr long kTwoHours = 2L * 60L * 60L;

// Runs `body` in a child process and gives its exit status, or -signal when a signal ended it.
int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

enum class Writer { Atomic, Append };

void writeWith(Writer writer, const std::string& path, const Bytes& content) {
    if (writer == Writer::Atomic) {
        writeFileAtomic(path, content);
    } else {
        appendToFile(path, content);
    }
}

}  // namespace

// The archive grows an article at a time; a disk that fills during one must not leave half of it
// at the end, where the next article read back would be swallowed into it.
enum class FullDisk { SmallTmpfs, FileSizeLimit };

class FailedAppend : public ::testing::TestWithParam<FullDisk> {};

TEST_P(FailedAppend, CutsTheFileBackToItsSizeBefore) {
    test::TempDir dir;
    const std::string past = dir.file("Past$$$.Log");
    const Bytes first = "[SALON 0001] JA1ABC 97/11/20 21:05:33   2 first\r\nok\r\n----- End of Message -----\r\n\r\n";
    const Bytes huge(1 << 20, 'x');
    constexpr int kCannotFillTheDisk = 77;
    // In a child: the mount vanishes with its own mount namespace, the limit with the process.
    const int status = inChild([&] {
        if (GetParam() == FullDisk::SmallTmpfs) {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
                return kCannotFillTheDisk;
        } else {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {64 * 1024, 64 * 1024};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return kCannotFillTheDisk;
        }
        appendToFile(past, first);
        try {
            appendToFile(past, huge);
            return 1;  // the disk did not fill
        } catch (const FileError& e) {
            if (e.path() != past || std::string(e.what()).find("Past$$$.Log") == std::string::npos) return 2;
        }
        return readFileBytes(past) == first ? 0 : 3;
    });
    if (status == kCannotFillTheDisk) GTEST_SKIP() << "this process may not mount a tmpfs (it takes the superuser)";
    EXPECT_EQ(status, 0) << "1: no error, 2: the error does not name the file, 3: part of the article stayed";
}

INSTANTIATE_TEST_SUITE_P(Files, FailedAppend, ::testing::Values(FullDisk::SmallTmpfs, FullDisk::FileSizeLimit),
                         [](const auto& info) {
                             return info.param == FullDisk::SmallTmpfs ? "SmallTmpfs" : "FileSizeLimit";
                         });

TEST(Files, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
    struct Case {
        const char* name;
        Writer writer;
        mode_t umask;
        mode_t existing;  // 0: no file yet
        mode_t expected;
    } cases[] = {
        {"new upload file under umask 077", Writer::Atomic, 077, 0, 0600},
        {"new file under umask 002", Writer::Atomic, 002, 0, 0664},
        {"new file under umask 022", Writer::Atomic, 022, 0, 0644},
        {"new archive under umask 077", Writer::Append, 077, 0, 0600},
        {"replaced 0600 settings file", Writer::Atomic, 022, 0600, 0600},
        {"replaced 0664 file under umask 077", Writer::Atomic, 077, 0664, 0664},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string path = dir.file("MIRVIEW.INI");
        if (c.existing != 0) {
            writeFileAtomic(path, "old\r\n");
            ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
        }
        const mode_t old = ::umask(c.umask);
        writeWith(c.writer, path, "[Data]\r\n");
        ::umask(old);
        EXPECT_EQ(modeOf(path), c.expected) << c.name;
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"MIRVIEW.INI"}) << c.name;
    }
}

// As on the platform the program came from, a read-only file is not written; for the superuser
// a file without any write permission is the read-only one.
TEST(Files, ReadOnlyFileIsAWriteErrorNamingIt) {
    for (Writer writer : {Writer::Atomic, Writer::Append}) {
        test::TempDir dir;
        const std::string path = dir.file("Member.txt");
        writeFileAtomic(path, "JA1ABC\r\n");
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        try {
            writeWith(writer, dir.file("MEMBER.TXT"), "JA1ABC\r\nJH1XYZ\r\n");
            ADD_FAILURE() << "a read-only file was written";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_NE(std::string(e.what()).find("Member.txt"), std::string::npos) << e.what();
        }
        EXPECT_EQ(*readFileBytes(path), "JA1ABC\r\n");
        EXPECT_EQ(modeOf(path), 0444u);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Member.txt"});
    }
}

// A settings file kept elsewhere and linked into the program directory: the file the link names
// is replaced, beside itself, and the link stays.
TEST(Files, AtomicWriteThroughALinkReplacesTheFileItNames) {
    struct Case {
        const char* name;
        const char* link;     // MIRVIEW.INI in the program directory points here
        const char* hop;      // a second link in the other directory, or nullptr
        const char* written;  // the name the writer asks for
        bool targetExists;
    } cases[] = {
        {"absolute link", "ABS", nullptr, "MIRVIEW.INI", true},
        {"relative link", "../elsewhere/real.ini", nullptr, "MIRVIEW.INI", true},
        {"link to a link", "../elsewhere/hop.ini", "real.ini", "MIRVIEW.INI", true},
        {"name asked in another case", "../elsewhere/real.ini", nullptr, "mirview.ini", true},
        {"link to a file not there yet", "../elsewhere/real.ini", nullptr, "MIRVIEW.INI", false},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string program = dir.file("program/");
        const std::string elsewhere = dir.file("elsewhere/");
        std::filesystem::create_directories(program);
        std::filesystem::create_directories(elsewhere);
        const std::string real = elsewhere + "real.ini";
        if (c.targetExists) {
            writeFileAtomic(real, "[Data]\r\nCallSign=JA1OLD\r\n");
            ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
        }
        const std::string link = std::string(c.link) == "ABS" ? real : c.link;
        ASSERT_EQ(::symlink(link.c_str(), (program + "MIRVIEW.INI").c_str()), 0);
        if (c.hop) {
            ASSERT_EQ(::symlink(c.hop, (elsewhere + "hop.ini").c_str()), 0);
        }

        writeFileAtomic(program + c.written, "[Data]\r\nCallSign=JA1NEW\r\n");

        EXPECT_TRUE(std::filesystem::is_symlink(program + "MIRVIEW.INI")) << c.name;
        EXPECT_EQ(std::filesystem::read_symlink(program + "MIRVIEW.INI"), link) << c.name;
        EXPECT_EQ(test::fileBytes(real), "[Data]\r\nCallSign=JA1NEW\r\n") << c.name;
        if (c.targetExists) {
            EXPECT_EQ(modeOf(real), 0600u) << c.name;
        }
        EXPECT_EQ(namesIn(program), std::vector<std::string>{"MIRVIEW.INI"}) << c.name;
        std::vector<std::string> expected = {"real.ini"};
        if (c.hop) expected.insert(expected.begin(), "hop.ini");
        EXPECT_EQ(namesIn(elsewhere), expected) << c.name;
    }
}

// A link someone else made is not followed: it is replaced, and the file it names stays.
TEST(Files, AtomicWriteDoesNotFollowALinkOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs the superuser";
    test::TempDir dir;
    writeFileAtomic(dir.file("victim"), "the user's own\r\n");
    ASSERT_EQ(::symlink("victim", dir.file("tmp.$$$").c_str()), 0);
    ASSERT_EQ(::lchown(dir.file("tmp.$$$").c_str(), 65534, 65534), 0);
    writeFileAtomic(dir.file("tmp.$$$"), "quoted text\r\n");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("tmp.$$$")));
    EXPECT_EQ(test::fileBytes(dir.file("tmp.$$$")), "quoted text\r\n");
    EXPECT_EQ(test::fileBytes(dir.file("victim")), "the user's own\r\n");
}

// Only the program's own temporary files that a killed program left go; a running write's
// fresh one, and everything else, stays.
TEST(Files, StaleTemporaryFilesOfTheProgramAloneAreRemoved) {
    enum Kind { File, Directory, Link };
    struct Case {
        const char* name;
        Kind kind;
        long secondsAgo;
        bool programsName;
        bool removed;
    } cases[] = {
        {".MIRVIEW.INI.mirview-a1B2c3", File, kTwoHours, true, true},
        {".UpFile.TXT.mirview-ZZZZZZ", File, kTwoHours, true, true},
        {".Member.txt.mirview-q9Q9q9", File, 60, true, false},   // a write under way
        {".MIRVIEW.INI.Xy12ab", File, kTwoHours, false, false},  // not the program's mark
        {"notes.txt", File, kTwoHours, false, false},
        {"a.mirview-cccccc", File, kTwoHours, false, false},   // not hidden
        {".x.mirview-abc", File, kTwoHours, false, false},     // too short
        {".x.mirview-abc$de", File, kTwoHours, false, false},  // not letters and digits
        {".mirview-abcdef", File, kTwoHours, false, false},    // no file's name
        {".d.mirview-aaaaaa", Directory, kTwoHours, true, false},
        {".l.mirview-bbbbbb", Link, kTwoHours, true, false},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        if (c.kind == File) writeFileAtomic(path, "x");
        if (c.kind == Directory) std::filesystem::create_directory(path);
        if (c.kind == Link) {
            ASSERT_EQ(::symlink("notes.txt", path.c_str()), 0);
        }
        age(path, c.secondsAgo);
        EXPECT_EQ(isTemporaryFileName(c.name), c.programsName) << c.name;
    }
    EXPECT_EQ(removeStaleTemporaryFiles(dir.path()), 2);
    for (const Case& c : cases) {
        struct stat st {};
        EXPECT_EQ(::lstat(dir.file(c.name).c_str(), &st) != 0, c.removed) << c.name;
    }
}

// The temporary files an atomic write leaves when it is killed carry the program's mark, and
// the clean-up at start removes them from the program, upload and work directories once stale.
TEST(Files, KilledWriteLeavesATemporaryFileThatTheStartRemoves) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("up"));
    std::filesystem::create_directories(dir.file("work"));
    writeLinesAtomic(dir.file("MIRVIEW.INI"), {"[Dir]", "TmpDir=" + dir.file("work/"), "UpFile=" + dir.file("up/")});
    const Bytes settings = *readFileBytes(dir.file("MIRVIEW.INI"));
    for (const char* file : {"MIRVIEW.INI", "up/UpFile.TXT", "work/tmp.$$$"}) {
        // The file size limit kills the writer half-way, as SIGXFSZ does by default.
        const int status = inChild([&] {
            ::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit = {4, 4};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            writeFileAtomic(dir.file(file), "more than four bytes");
            return 0;
        });
        ASSERT_EQ(status, -SIGXFSZ) << file;
    }
    std::vector<std::string> left;
    for (const char* sub : {"", "up/", "work/"}) {
        for (const std::string& name : namesIn(dir.file(sub))) {
            if (!isTemporaryFileName(name)) continue;
            left.push_back(dir.file(sub) + name);
            age(left.back(), kTwoHours);
        }
    }
    ASSERT_EQ(left.size(), 3u);
    writeFileAtomic(dir.file("up/.UpFile.TXT.mirview-fresh1"), "a write under way");

    // A tool starting on the directory, as the program does.
    const char* tools = std::getenv("MIRVIEW_TEST_TOOLS");
    ASSERT_TRUE(tools) << "MIRVIEW_TEST_TOOLS is not set";
    const std::string program = std::string(tools) + "/mirview-read/mirview-read";
    std::string dataDir = dir.path();
    std::string capture = dir.file("none.log");
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>("--data-dir"),
                               dataDir.data(),
                               const_cast<char*>("--summary"),
                               capture.data(),
                               nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0) << program;
    posix_spawn_file_actions_destroy(&actions);
    ::waitpid(pid, nullptr, 0);

    for (const std::string& path : left) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::exists(dir.file("up/.UpFile.TXT.mirview-fresh1")));
    EXPECT_EQ(*readFileBytes(dir.file("MIRVIEW.INI")), settings);
}
