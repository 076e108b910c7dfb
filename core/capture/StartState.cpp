/*
 * Fills a ProgramState from one data directory, clearing what its lists held before, and reports
 * only whether the room list could be read.
 */
#include "core/capture/StartState.h"

#include <optional>

#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"

namespace mirview {

StartReport loadStartState(ProgramState& state, const std::string& programDir) {
    StartReport report;
    removeStaleTemporaryFilesAtStart(programDir);
    state.programDir = programDir;
    state.todayStamp = todayStamp();
    state.articles.clear();
    state.members.clear();
    if (std::optional<Lines> rooms = readListFile(state.roomListPath())) {
        state.roomNames() = std::move(*rooms);
        report.roomListRead = true;
    } else {
        state.roomNames().clear();
    }
    state.userCall = SettingsFile(state.settingsPath()).text(SettingKey::CallSign, Reader::Start);
    // Comes after the room names are set, since it makes one node per room from them.
    buildTopLevel(state);
    // Without the file the list stays empty, as cleared above.
    if (std::optional<Lines> members = readListFile(state.memberPath())) state.members = std::move(*members);
    return report;
}

}  // namespace mirview
