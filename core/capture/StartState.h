#pragma once
// The state the program has when it starts, built from its data directory: the room list, the
// user's callsign, the top level of the tree and the member list. The main window, the
// command-line reader and the call tool all start from it.

#include <string>

#include "core/outline/ProgramState.h"

namespace mirview {

struct StartReport {
    bool roomListRead = false;  // false when RoomList.TXT is missing or cannot be read
};

// Fills `state` as the program does at start, for the data directory `programDir` (ending
// with "/"): today's stamp, no filed articles, RoomList.TXT as the room names, CallSign of
// [Data] (default "JA1+++"), the mail node and one node per room, then Member.txt when present.
// A missing room list gives an empty one. The outline must be empty.
StartReport loadStartState(ProgramState& state, const std::string& programDir);

}  // namespace mirview
