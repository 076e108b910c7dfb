// mirview-read [--data-dir DIR] [--summary | --grep PATTERN] ([--past] [--calls] | --daily | FILE...)
//
// Files captures into the article tree exactly as the program does, starting from the tree the
// program builds at start, with every effect of a reading on DIR (Member.txt, and Past$$$.Log
// when SaveToFile is on). Prints one JSON object per filed article in filing order, or with
// --summary one object {"filed":N,"mail":M,"members":K}; with --grep only the articles whose
// title, author or text holds PATTERN (letters of either case, by Shift-JIS characters). A missing archive is nothing
// to read:
// --past then prints nothing (with --summary the summary of nothing) and leaves the files alone.
// --calls reads the kept captures of the program's calls (Calls/ in DIR), oldest first, as the
// program does at start: never into the archive, and after --past not filing again what the
// archive filed.
// Exit status 0, 1 when a file could not be opened or written (what was read before stays
// filed), 2 for a wrong command line.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/capture/KeptCalls.h"
#include "core/capture/ToolReading.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "core/text/Cp932.h"
#include "tools/common/ToolArguments.h"

namespace {

using namespace mirview;

constexpr const char* kUsage =
    "usage: mirview-read [--data-dir DIR] [--summary | --grep PATTERN]\n"
    "                    ([--past] [--calls] | --daily | FILE...)\n";
constexpr const char* kHelp =
    "Usage: mirview-read [OPTION]... ([--past] [--calls] | --daily | FILE...)\n"
    "File captures into the article tree as mirview does; print one JSON line per\n"
    "filed article.\n"
    "\n"
    "      --data-dir DIR  use the program directory DIR (by default mirview's)\n"
    "      --past          read the past-log archive Past$$$.Log\n"
    "      --daily         read today's daily log\n"
    "      --calls         read the kept captures of mirview's calls (Calls/), oldest\n"
    "                      first, never into the archive; after --past, without the\n"
    "                      articles the archive filed\n"
    "      --summary       print one object {\"filed\":N,\"mail\":M,\"members\":K} instead\n"
    "      --grep PATTERN  print only the articles whose title, author or text holds\n"
    "                      PATTERN (ASCII letters of either case); every article is\n"
    "                      filed as without it\n"
    "      --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "Exit status: 0 if all was filed, 1 if a file could not be opened or written,\n"
    "2 for a wrong command line.\n";

int run(int argc, char** argv) {
    ToolArguments arguments("mirview-read", kUsage, kHelp, {"--past", "--daily", "--calls"}, true);
    arguments.takeValue("--grep");
    if (std::optional<int> status = arguments.parse(argc, argv)) return *status;
    const bool past = arguments.given("--past");
    const bool daily = arguments.given("--daily");
    const bool calls = arguments.given("--calls");
    const std::vector<std::string>& files = arguments.files();
    // The archive and the kept captures go together as at the program's start.
    if (int(past || calls) + int(daily) + int(!files.empty()) != 1)
        return arguments.wrongCommandLine("give --past, --daily, --calls or the files to read");

    const std::optional<std::string> grep = arguments.value("--grep");
    std::optional<std::string> pattern;
    if (grep) {
        if (arguments.summary())
            return arguments.wrongCommandLine("--grep prints articles; it does not go with --summary");
        if (grep->empty()) return arguments.wrongCommandLine("--grep needs a pattern that is not empty");
        std::string bad;
        pattern = utf8ToCp932(*grep, &bad);
        if (!pattern) return arguments.wrongCommandLine("--grep: \"" + bad + "\" cannot be written in Shift-JIS");
    }

    ToolReading tool("mirview-read", arguments.dataDir(), arguments.summary());
    if (pattern) tool.printOnlyMatching(*pattern);
    ProgramState& state = tool.state();
    const SettingsFile settings(state.settingsPath());
    const bool saveToFile = settings.flag(SettingKey::SaveToFile, Reader::Start);

    std::vector<std::pair<std::string, LoadMode>> readings;
    if (past) {
        // As the window reads it: no archive is no reading, and Member.txt is not written either.
        if (existsNoCase(state.pastLogPath())) readings.emplace_back(state.pastLogPath(), LoadMode::PastLog);
    } else if (daily) {
        const Bytes logPath = settings.text(SettingKey::LogPath, Reader::LogReader);
        const Bytes logName = settings.text(SettingKey::LogName, Reader::LogReader);
        readings.emplace_back(pathFromSetting(logPath + logName + state.todayStamp + ".log"), LoadMode::DailyLog);
    } else {
        for (const std::string& file : files) readings.emplace_back(file, LoadMode::ChosenFile);
    }

    int status = 0;
    FiledArticles fromArchive;
    const std::vector<std::string> keptCalls =
        calls ? listKeptCalls(keptCallsDir(state.programDir)) : std::vector<std::string>();
    for (const auto& [path, mode] : readings) {
        std::optional<RememberFiled> remember;
        if (!keptCalls.empty()) remember.emplace(tool.reader(), fromArchive);
        if (!tool.read(path, mode, saveToFile)) {
            status = 1;
            break;
        }
    }
    if (calls && status == 0) {
        const SkipFiled skip(tool.reader(), fromArchive);
        for (const std::string& path : keptCalls) {
            if (!tool.read(path, LoadMode::CallCapture, false)) {
                status = 1;
                break;
            }
        }
    }
    if (!tool.finish()) status = 1;
    // The texts and the tree of a large capture hold a million lines or more; the system takes the
    // memory back at once, far faster than freeing them one by one.
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    static char buffer[1 << 20];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return run(argc, argv);
}
