/*
 * Joins file paths, finds the text behind a tree node, and fills the outline's top level from the
 * callsign and room list.
 */
#include "core/outline/ProgramState.h"

#include "core/settings/SideFiles.h"

namespace mirview {

// Plain joining, here and below: without the closing "/" in programDir the name would fuse with
// the last directory.
std::string ProgramState::settingsPath() const { return programDir + kSettingsFileName; }
std::string ProgramState::roomListPath() const { return programDir + kRoomListFileName; }
std::string ProgramState::memberPath() const { return programDir + kMemberFileName; }
std::string ProgramState::pastLogPath() const { return programDir + kPastLogFileName; }
std::string ProgramState::firstRunFlagPath() const { return programDir + kFirstRunFlagName; }

ArticleText ProgramState::nodeText(NodeId id) const {
    const std::int32_t data = outline.node(id).data;
    // Slots run from 1 to size(), so a mail or room node's -1 stops here and yields one empty
    // line, lent by this state.
    if (data < 1 || static_cast<std::size_t>(data) > articles.size()) return ArticleText::ofLines(&placeholderText);
    return articles.text(data);
}

Bytes mailNodeLabel(const Bytes& userCall) {
    // "局宛のメールが届きます."
    return "    [MAIL]    : " + userCall +
           "\x8b\xc7\x88\xb6\x82\xcc\x83\x81\x81\x5b\x83\x8b\x82\xaa\x93\xcd\x82\xab\x82\xdc\x82\xb7\x2e";
}

void buildTopLevel(ProgramState& state) {
    // Nothing is cleared first: a second call appends another set. In an empty outline mail takes
    // row 0, the rooms rows 1 and up.
    state.outline.beginBulkInsert();
    state.outline.addTopLevel(mailNodeLabel(state.userCall));
    for (const Bytes& room : state.roomNames()) state.outline.addTopLevel(room);
    state.outline.endBulkInsert();
}

}  // namespace mirview
