// mirview-read [--data-dir DIR] [--summary] (--past | --daily | FILE...)
//
// Files captures into the article tree exactly as the program does, starting from the tree the
// program builds at start, with every effect of a reading on DIR (Member.txt, and Past$$$.Log
// when SaveToFile is on). Prints one JSON object per filed article in filing order, or with
// --summary one object {"filed":N,"mail":M,"members":K}. A missing archive is nothing to read:
// --past then prints nothing (with --summary the summary of nothing) and leaves the files alone.
// Exit status 0, 1 when a file could not be opened or written (what was read before stays
// filed), 2 for a wrong command line.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/capture/ToolReading.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "tools/common/ToolArguments.h"

namespace {

using namespace mirview;

constexpr const char* kUsage = "usage: mirview-read [--data-dir DIR] [--summary] (--past | --daily | FILE...)\n";
constexpr const char* kHelp =
    "Usage: mirview-read [OPTION]... (--past | --daily | FILE...)\n"
    "File captures into the article tree as mirview does; print one JSON line per\n"
    "filed article.\n"
    "\n"
    "      --data-dir DIR  use the program directory DIR (by default mirview's)\n"
    "      --past          read the past-log archive Past$$$.Log\n"
    "      --daily         read today's daily log\n"
    "      --summary       print one object {\"filed\":N,\"mail\":M,\"members\":K} instead\n"
    "      --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "Exit status: 0 if all was filed, 1 if a file could not be opened or written,\n"
    "2 for a wrong command line.\n";

int run(int argc, char** argv) {
    ToolArguments arguments("mirview-read", kUsage, kHelp, {"--past", "--daily"}, true);
    if (std::optional<int> status = arguments.parse(argc, argv)) return *status;
    const bool past = arguments.given("--past");
    const bool daily = arguments.given("--daily");
    const std::vector<std::string>& files = arguments.files();
    if (int(past) + int(daily) + int(!files.empty()) != 1)
        return arguments.wrongCommandLine("give --past, --daily or the files to read");

    ToolReading tool("mirview-read", arguments.dataDir(), arguments.summary());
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
    for (const auto& [path, mode] : readings) {
        if (!tool.read(path, mode, saveToFile)) {
            status = 1;
            break;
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
