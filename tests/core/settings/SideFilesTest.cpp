/*
 * Checks where the program keeps its own files and how it reads the small ones beside them.
 * ScopedEnv sets or unsets the variables that steer chooseProgramDir and defaultWorkDir, and
 * temporary directories stand in for the real places. Where the home directory comes from the
 * password database, the tests work in the user's real home, so they note what was there before
 * and remove only what they added. The rest covers the permission check of a work directory, list
 * files, the date stamp and the encoding of paths.
 */
#include "core/settings/SideFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using namespace mirview;

namespace {

using test::ScopedEnv;

}  // namespace

TEST(ProgramDir, ComesFromTheEnvironmentWhenSet) {
    ScopedEnv home("MIRVIEW_HOME", "/some/where");
    // The variable wins over the directory passed in, and its value gets the closing slash that
    // callers rely on to append file names.
    EXPECT_EQ(chooseProgramDir("/usr/bin/"), "/some/where/");
}

TEST(ProgramDir, IsTheExecutablesDirectoryWhenWritable) {
    ScopedEnv home("MIRVIEW_HOME", nullptr);
    test::TempDir exe;
    EXPECT_EQ(chooseProgramDir(exe.path()), exe.path());
}

TEST(ProgramDir, FallsBackToTheUsersDataDirectory) {
    ScopedEnv home("MIRVIEW_HOME", nullptr);
    test::TempDir data;
    ScopedEnv xdg("XDG_DATA_HOME", data.path().c_str());
    // A directory that does not exist cannot be written to, which forces the fallback.
    const std::string dir = chooseProgramDir("/nonexistent/bin/");
    EXPECT_EQ(dir, data.path() + "mirview/");
    struct stat st {};
    // Choosing the fallback also creates it.
    EXPECT_EQ(::stat(dir.c_str(), &st), 0);
}

// With HOME unset the program directory is still the user's own, never one under the shared /tmp.
TEST(ProgramDir, WithoutHomeIsUnderTheHomeOfThePasswordDatabase) {
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || !user->pw_dir || *user->pw_dir != '/') GTEST_SKIP() << "the user has no home";
    const std::string home = std::string(user->pw_dir) + (std::string(user->pw_dir).back() == '/' ? "" : "/");
    const std::string expected = home + ".local/share/mirview/";
    // What the test makes in the user's home goes again.
    std::vector<std::string> made;
    // Each missing directory is put in front, so the deepest comes first; rmdir removes only empty
    // directories and would fail on a parent before its child.
    for (const std::string& dir : {home + ".local/", home + ".local/share/", expected}) {
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0) made.insert(made.begin(), dir);
    }
    std::string dir;
    {
        // The block ends before anything is checked, so the variables have their old values again
        // by then.
        ScopedEnv programHome("MIRVIEW_HOME", nullptr);
        ScopedEnv homeVariable("HOME", nullptr);
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        dir = chooseProgramDir("/nonexistent/bin/");
    }
    EXPECT_EQ(dir, expected);
    for (const std::string& madeDir : made) ::rmdir(madeDir.c_str());
}

TEST(WorkDir, IsPerUserUnderTheCacheDirectoryAndMade0700WhateverTheUmask) {
    test::TempDir cache;
    ScopedEnv xdg("XDG_CACHE_HOME", cache.path().c_str());
    // Under this umask a plain mkdir with 0700 would give 0500, a directory its owner cannot write
    // in. The umask belongs to the whole process, so it is put back right after the call.
    const mode_t old = ::umask(0277);
    const std::string dir = defaultWorkDir();
    ::umask(old);
    EXPECT_EQ(dir, cache.path() + "mirview/");
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "the user alone works in the work directory";
}

// With HOME unset the work directory is still the user's own, never one under the shared /tmp.
TEST(WorkDir, WithoutHomeIsUnderTheHomeOfThePasswordDatabase) {
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || !user->pw_dir || *user->pw_dir != '/') GTEST_SKIP() << "the user has no home";
    const std::string cache =
        std::string(user->pw_dir) + (std::string(user->pw_dir).back() == '/' ? "" : "/") + ".cache/";
    const std::string expected = cache + "mirview/";
    struct stat st {};
    // Noted before the call, because afterwards a directory made by it looks like one that was
    // there.
    const bool cacheThere = ::stat(cache.c_str(), &st) == 0;
    const bool workThere = ::stat(expected.c_str(), &st) == 0;
    std::string dir;
    {
        ScopedEnv home("HOME", nullptr);
        ScopedEnv xdg("XDG_CACHE_HOME", nullptr);
        dir = defaultWorkDir();
    }
    EXPECT_EQ(dir, expected);
    // What the test made in the user's home goes again.
    if (!workThere) ::rmdir(expected.c_str());
    // Goes after the work directory, since it must be empty to be removed.
    if (!cacheThere) ::rmdir(cache.c_str());
}

// Only a directory of the user's that no one else can write holds the program's work files.
TEST(WorkDir, ADirectoryOthersCanWriteIsNoWorkDirectory) {
    struct Case {
        mode_t mode;
        bool fit;
    };
    // Write permission for the group (0775) or for others (0757) makes a directory unfit, and the
    // sticky bit of 01777 does not make up for it. Reading by others, as in 0755, is allowed.
    for (const Case& c :
         {Case{0700, true}, Case{0755, true}, Case{0775, false}, Case{0757, false}, Case{01777, false}}) {
        SCOPED_TRACE(c.mode);
        test::TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), c.mode), 0);
        const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The check takes an open descriptor, so it judges the directory that was opened, whatever
        // its name leads to later. An empty result means that it is fit.
        EXPECT_EQ(workDirProblem(fd).has_value(), !c.fit);
        ::close(fd);
    }
    // Only root can give a directory to another user, so this part is left out for everyone else.
    if (::geteuid() == 0) {
        test::TempDir dir;
        ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
        const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_TRUE(workDirProblem(fd).has_value()) << "another user's directory";
        ::close(fd);
        ASSERT_EQ(::chown(dir.path().c_str(), 0, 0), 0);
    }
}

TEST(ListFiles, ReadWithoutRegardToCaseAndLineEnds) {
    test::TempDir dir;
    writeFileAtomic(dir.file("ROOMLIST.TXT"), "  1. SALON\r  2. INFO\n\r\n  3. QA");
    // CR, LF and CR LF each end one line. Leading blanks and the empty line are kept, and the last
    // line counts without a line end. A missing file gives no value rather than an empty list.
    EXPECT_EQ(readListFile(dir.file(kRoomListFileName)), (Lines{"  1. SALON", "  2. INFO", "", "  3. QA"}));
    EXPECT_FALSE(readListFile(dir.file(kMemberFileName)).has_value());
}

TEST(TodayStamp, IsMonthAndDayOfTheLocalDate) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // Four digits and the closing NUL fit; 5 March gives "0305".
    char expected[8];
    std::strftime(expected, sizeof expected, "%m%d", &local);
    EXPECT_EQ(todayStamp(), expected);
}

TEST(PathSettings, APathSurvivesTheTripThroughTheSettingsFile) {
    // A Japanese directory name: UTF-8 on disk, Shift-JIS in the settings file.
    const std::string path = "/home/\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB/";
    // Three characters of three bytes each in UTF-8 become two bytes each.
    EXPECT_EQ(settingFromPath(path), "/home/\x83\x81\x81\x5b\x83\x8b/");
    EXPECT_EQ(pathFromSetting(settingFromPath(path)), path);
    // One that code page 932 cannot hold is kept as it stands.
    EXPECT_EQ(settingFromPath("/tmp/\xF0\x9F\x98\x80/"), "/tmp/\xF0\x9F\x98\x80/");
}
