#pragma once
// The editor setting names a program and, optionally, its arguments. It is split into words
// here and the program is started with them directly: no shell sees it, nothing in it is
// expanded, and the file to edit is one more argument whatever characters its path holds.

#include <optional>
#include <string>
#include <vector>

#include "core/text/TextFile.h"

namespace mirview {

struct EditorCommand {
    std::string program;
    std::vector<std::string> arguments;
};

// Words are separated by blanks or tabs. Inside double or single quotes blanks belong to the
// word and the other kind of quote is an ordinary character; quoted and unquoted parts next to
// each other make one word, and "" gives an empty word. Backslashes and every other character
// are taken as they stand. Nothing for a setting without a program or with an unclosed quote.
std::optional<EditorCommand> splitEditorCommand(const Bytes& setting);

// The command the editor setting names. A setting that names an existing file as a whole is that
// program without arguments, blanks included, as the settings dialog's file picker stores it;
// any other setting is split as above.
std::optional<EditorCommand> editorCommandFromSetting(const Bytes& setting);

}  // namespace mirview
