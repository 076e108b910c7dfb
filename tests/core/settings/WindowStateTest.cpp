/*
 * Holds the saved window state to its text form: a version line, one geometry and one splitter
 * line, then optional room and article lines, each ended by CR LF. The tests start with formatting
 * and parsing in memory, go on to the choice of directory from the environment, and end with real
 * writes and reads in temporary directories. Reading answers bad or absent content with an empty
 * result, while a write that cannot be done throws.
 */
#include "core/settings/WindowState.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using namespace mirview;

namespace {

using test::ScopedEnv;

// The empty last room has to survive the round trip, although a bare "room" line is refused as
// damage.
WindowState someState() {
    WindowState state;
    state.x = -12;
    state.y = 30;
    state.width = 640;
    state.height = 480;
    state.treeHeight = 120;
    state.viewerHeight = 290;
    // Room lines hold blanks, colons and Shift-JIS.
    state.expandedRooms = {"    [MAIL]    : JA1ABC\x8b\xc7\x88\xb6", "  1. SALON    : \xd5\xb0\xbd\xde\xb0", ""};
    state.chosenArticle = "SALON #0012/JA1ABC  [\x83\x65\x83\x58\x83\x67 a b]";
    return state;
}

// Masking with 07777 drops the file type bits, so a directory's 040700 compares as 0700.
mode_t permissions(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

}  // namespace

TEST(WindowState, ComesBackAsItWasWritten) {
    for (const bool withArticle : {true, false}) {
        WindowState state = someState();
        // Tied to the article, so two rounds cover both values of the flag as well as a present
        // and an absent article.
        state.maximized = !withArticle;
        if (!withArticle) state.chosenArticle.reset();
        EXPECT_EQ(parseWindowState(formatWindowState(state)), state);
    }
    EXPECT_EQ(formatWindowState(someState()).substr(0, 63),
              "mirview window 1\r\ngeometry -12 30 640 480 0\r\nsplitter 120 290\r\n");
}

TEST(WindowState, ADamagedFileGivesNothing) {
    const Bytes good = "mirview window 1\r\ngeometry 1 2 300 200 0\r\nsplitter 80 100\r\n";
    // From the third entry on, each spoils `good` in one way, such as four or six geometry numbers
    // for five, or a width of 0. substr(18) drops the 18-byte version line, so geometry and
    // splitter come twice.
    const Bytes damaged[] = {
        "",
        "\x00\x01\x02garbage",
        "mirview window 2\r\ngeometry 1 2 300 200 0\r\nsplitter 80 100\r\n",
        "mirview window 1\r\nsplitter 80 100\r\n",
        "mirview window 1\r\ngeometry 1 2 300 200 0\r\n",
        "mirview window 1\r\ngeometry 1 2 300 0\r\nsplitter 80 100\r\n",
        "mirview window 1\r\ngeometry 1 2 300 200 0 7\r\nsplitter 80 100\r\n",
        "mirview window 1\r\ngeometry 1 2 3x0 200 0\r\nsplitter 80 100\r\n",
        "mirview window 1\r\ngeometry 1 2 0 200 0\r\nsplitter 80 100\r\n",
        "mirview window 1\r\ngeometry 1 2 300 200 2\r\nsplitter 80 100\r\n",
        "mirview window 1\r\ngeometry 1 2 300 200 0\r\nsplitter -80 100\r\n",
        "mirview window 1\r\ngeometry 1 2 300 200 0\r\nsplitter 99999999999 100\r\n",
        good + good.substr(18),
        good + "colour blue\r\n",
        good + "room\r\n",
        good + "article a\r\narticle b\r\n",
    };
    // Were `good` itself refused, the refusals below would prove nothing.
    ASSERT_TRUE(parseWindowState(good));
    for (const Bytes& text : damaged) EXPECT_FALSE(parseWindowState(text)) << text;
}

TEST(WindowState, LivesUnderTheStateDirectory) {
    {
        ScopedEnv state("XDG_STATE_HOME", "/x/state");
        EXPECT_EQ(windowStateDir(), "/x/state/mirview/");
    }
    // Unset, empty or relative: the default under the home.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/state"}) {
        ScopedEnv state("XDG_STATE_HOME", value);
        ScopedEnv home("HOME", "/home/op");
        EXPECT_EQ(windowStateDir(), "/home/op/.local/state/mirview/");
    }
}

TEST(WindowState, IsWrittenInDirectoriesOnlyTheUserMayEnter) {
    test::TempDir dir;
    // Under 022 a plain mkdir with 0777 gives 0755, so 0700 below must come from the writer
    // itself.
    const mode_t oldMask = ::umask(022);
    const std::string stateDir = dir.file("state/deeper/mirview/");
    writeWindowState(stateDir, someState());
    ::umask(oldMask);
    EXPECT_EQ(permissions(dir.file("state")), 0700u);
    EXPECT_EQ(permissions(stateDir), 0700u);
    EXPECT_EQ(readWindowState(stateDir), someState());
    // Written again whole, not appended to.
    WindowState smaller = someState();
    // Makes the second file shorter, so leftovers of the first would show.
    smaller.expandedRooms.clear();
    writeWindowState(stateDir, smaller);
    EXPECT_EQ(readWindowState(stateDir), smaller);
    EXPECT_EQ(test::fileBytes(stateDir + kWindowStateFileName), formatWindowState(smaller));
}

TEST(WindowState, AMissingFileOrAPlaceThatIsNoDirectoryGivesNothing) {
    test::TempDir dir;
    EXPECT_FALSE(readWindowState(dir.file("none/")));
    EXPECT_FALSE(readWindowState(""));
    writeFileAtomic(dir.file("file"), "x");
    // A regular file stands where a parent directory is needed, which stops even the superuser.
    EXPECT_THROW(writeWindowState(dir.file("file/mirview/"), someState()), FileError);
}
