#include "core/settings/SideFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>
#include <ctime>

#include "tests/support/TempDir.h"

using namespace mirview;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_.empty() ? ::unsetenv(name_) : ::setenv(name_, old_.c_str(), 1); }

private:
    const char* name_;
    std::string old_;
};

}  // namespace

TEST(ProgramDir, ComesFromTheEnvironmentWhenSet) {
    ScopedEnv home("MIRVIEW_HOME", "/some/where");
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
    const std::string dir = chooseProgramDir("/nonexistent/bin/");
    EXPECT_EQ(dir, data.path() + "mirview/");
    struct stat st {};
    EXPECT_EQ(::stat(dir.c_str(), &st), 0);
}

TEST(WorkDir, IsPerUserUnderTheCacheDirectory) {
    test::TempDir cache;
    ScopedEnv xdg("XDG_CACHE_HOME", cache.path().c_str());
    const std::string dir = defaultWorkDir();
    EXPECT_EQ(dir, cache.path() + "mirview/");
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "nobody else may use the work directory";
}

TEST(ListFiles, ReadWithoutRegardToCaseAndLineEnds) {
    test::TempDir dir;
    writeFileAtomic(dir.file("ROOMLIST.TXT"), "  1. SALON\r  2. INFO\n\r\n  3. QA");
    EXPECT_EQ(readListFile(dir.file(kRoomListFileName)), (Lines{"  1. SALON", "  2. INFO", "", "  3. QA"}));
    EXPECT_FALSE(readListFile(dir.file(kMemberFileName)).has_value());
}

TEST(TodayStamp, IsMonthAndDayOfTheLocalDate) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char expected[8];
    std::strftime(expected, sizeof expected, "%m%d", &local);
    EXPECT_EQ(todayStamp(), expected);
}

TEST(PathSettings, APathSurvivesTheTripThroughTheSettingsFile) {
    // A Japanese directory name: UTF-8 on disk, Shift-JIS in the settings file.
    const std::string path = "/home/\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB/";
    EXPECT_EQ(settingFromPath(path), "/home/\x83\x81\x81\x5b\x83\x8b/");
    EXPECT_EQ(pathFromSetting(settingFromPath(path)), path);
    // One that code page 932 cannot hold is kept as it stands.
    EXPECT_EQ(settingFromPath("/tmp/\xF0\x9F\x98\x80/"), "/tmp/\xF0\x9F\x98\x80/");
}
