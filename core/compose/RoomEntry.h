#pragma once
// The room names the room list holds, for offering them where a room is written to. An entry
// is free text in the board's listing style ("  1. SALON    : comment") or a bare name with an
// optional comment.

#include <optional>
#include <string_view>

#include "core/text/TextFile.h"

namespace mirview {

// The entry's room name: its first word (ending at a blank, a tab or ":"), after a leading list
// number such as "1."; nothing for an entry without one.
std::optional<Bytes> roomNameOfEntry(std::string_view entry);

// The room names of a room list in list order, each once.
Lines roomNamesOfList(const Lines& entries);

}  // namespace mirview
