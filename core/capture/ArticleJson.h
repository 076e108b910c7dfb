#pragma once
// Filed articles as JSON lines, for scripts: every string decoded from code page 932 to UTF-8
// (bytes that are not valid show as U+FFFD) and escaped, control characters as \u00XX.

#include <string>

#include "core/outline/ProgramState.h"

namespace mirview {

// A JSON string literal, quotes included, of Shift-JIS bytes.
std::string jsonString(const Bytes& sjis);

// {"slot":N,"level":L,"parent":"<parent's text>" or null,"label":"<node text>","text":["<line>",...]}
// for an article node; no line end.
std::string articleJson(const ProgramState& state, NodeId node);

// {"filed":N,"mail":M,"members":K}
std::string summaryJson(long long filed, long long mail, long long members);

}  // namespace mirview
