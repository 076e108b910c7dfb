// --help and --version of every program, each run as a child process without a display: the
// usual GNU form on standard output, exit status 0, nothing else done.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/TextFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using test::ProgramRun;

// Where the build puts a program: the tools under MIRVIEW_TEST_TOOLS, the program and its
// editor beside each other in the build's app folder.
std::string programPath(const std::string& name) {
    const char* toolsEnv = std::getenv("MIRVIEW_TEST_TOOLS");
    if (name == "mirview" || name == "mirview-edit")
        return std::string(toolsEnv ? toolsEnv : "tools") + "/../app/" + name;
    return test::toolPath(name);
}

// Runs `program argument` in `workDir` with no display and no Qt platform named, so that a
// program that would open a window cannot.
ProgramRun runWithoutDisplay(const std::string& name, const std::string& argument, const test::TempDir& workDir,
                             const test::TempDir& outDir) {
    return test::runProgram({.argv = {programPath(name), argument},
                             .removedEnv = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
                             .workDir = workDir.path()},
                            outDir);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class HelpAndVersion : public ::testing::TestWithParam<const char*> {
protected:
    test::TempDir work;
    test::TempDir out;
};

TEST_P(HelpAndVersion, HelpIsTheUsualFormAndDoesNothingElse) {
    const std::string name = GetParam();
    const ProgramRun r = runWithoutDisplay(name, "--help", work, out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GE(lines.size(), 4U) << r.out;
    EXPECT_TRUE(lines[0].starts_with("Usage: " + name + " [OPTION]... ") ||
                lines[0] == "Usage: " + name + " [OPTION]...")
        << lines[0];
    EXPECT_FALSE(lines[1].empty()) << "a line of what it does";
    // The options in the GNU wording, each line fitting a terminal of 80 columns.
    bool help = false;
    bool version = false;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 80U) << line;
        help = help || (line.find("--help") != std::string::npos && line.ends_with("display this help and exit"));
        version = version || (line.find("--version") != std::string::npos &&
                              line.ends_with("output version information and exit"));
    }
    EXPECT_TRUE(help) << r.out;
    EXPECT_TRUE(version) << r.out;
    // Nothing opened or made: the editor has not taken "--help" for a file to edit.
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

TEST_P(HelpAndVersion, VersionNamesTheProgramAndThePackage) {
    const std::string name = GetParam();
    const ProgramRun r = runWithoutDisplay(name, "--version", work, out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 2U) << r.out;
    EXPECT_EQ(lines[0], name + " (mirview) " MIRVIEW_VERSION);
    EXPECT_FALSE(lines[1].empty());
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, HelpAndVersion,
                         ::testing::Values(
#ifdef MIRVIEW_TEST_WINDOWS
                             "mirview", "mirview-edit",
#endif
                             "mirview-read", "mirview-call", "rbbs-sim"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 if (*c != '-') name += *c;
                             return name;
                         });

}  // namespace
}  // namespace mirview
