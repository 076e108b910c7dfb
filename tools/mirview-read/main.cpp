// mirview-read [--data-dir DIR] [--summary] (--past | --daily | FILE...)
//
// Files captures into the article tree exactly as the program does, starting from the tree the
// program builds at start, with every effect of a reading on DIR (Member.txt, and Past$$$.Log
// when SaveToFile is on). Prints one JSON object per filed article in filing order, or with
// --summary one object {"filed":N,"mail":M,"members":K}. Exit status 0, 1 when a file could
// not be opened or written (what was read before stays filed), 2 for a wrong command line.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/capture/ToolReading.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"

namespace {

using namespace mirview;

constexpr const char* kUsage = "usage: mirview-read [--data-dir DIR] [--summary] (--past | --daily | FILE...)\n";

int usage(const char* problem) {
    std::fprintf(stderr, "mirview-read: %s\n%s", problem, kUsage);
    return 2;
}

int run(int argc, char** argv) {
    std::string dataDir;
    bool summary = false;
    bool past = false;
    bool daily = false;
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--data-dir") {
            if (++i == argc) return usage("--data-dir needs a directory");
            dataDir = argv[i];
        } else if (options && arg == "--summary") {
            summary = true;
        } else if (options && arg == "--past") {
            past = true;
        } else if (options && arg == "--daily") {
            daily = true;
        } else if (options && arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else {
            files.push_back(arg);
        }
    }
    if (int(past) + int(daily) + int(!files.empty()) != 1) return usage("give --past, --daily or the files to read");

    ToolReading tool("mirview-read", dataDir, summary);
    ProgramState& state = tool.state();
    const SettingsFile settings(state.settingsPath());
    const bool saveToFile = settings.flag(SettingKey::SaveToFile, Reader::Start);

    std::vector<std::pair<std::string, LoadMode>> readings;
    if (past) {
        readings.emplace_back(state.pastLogPath(), LoadMode::PastLog);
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
    // The article table of a large capture holds a million lines or more; the system takes the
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
