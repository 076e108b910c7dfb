/*
 * Takes the setting as one file path if such a file exists, else splits it in a single pass that
 * remembers which quote is open.
 */
#include "core/compose/EditorCommand.h"

#include <sys/stat.h>

#include "core/settings/SideFiles.h"

namespace mirview {

std::optional<EditorCommand> splitEditorCommand(const Bytes& setting) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;  // a quoted empty word is still a word
    char quote = 0;
    for (char c : setting) {
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else {
                word.push_back(c);
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            // The flag decides, not the word's length: a "" b gives three words, while a run of
            // blanks adds none.
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (quote) return std::nullopt;
    if (inWord) words.push_back(std::move(word));
    if (words.empty() || words.front().empty()) return std::nullopt;

    EditorCommand command;
    command.program = std::move(words.front());
    command.arguments.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
    return command;
}

std::optional<EditorCommand> editorCommandFromSetting(const Bytes& setting) {
    struct stat st {};
    // Must come before the split, which would cut "/opt/My Editor/ed" at its blank. A directory of
    // that name does not count and is split like any other setting.
    if (!setting.empty() && ::stat(pathFromSetting(setting).c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return EditorCommand{setting, {}};
    return splitEditorCommand(setting);
}

}  // namespace mirview
