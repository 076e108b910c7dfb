#pragma once
// What the main window remembers from one run to the next: where it stood and how large it was,
// where the splitter stood, the rooms left open and the article last chosen. It is kept in a
// state file of its own under the user's state directory, so that the settings file stays as
// the program leaves it on Windows.

#include <optional>
#include <string>

#include "core/text/TextFile.h"

namespace mirview {

struct WindowState {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    // The heights of the tree's panel and the viewer's panel, in pixels.
    int treeHeight = 0;
    int viewerHeight = 0;
    // Node texts, Shift-JIS, as the tree shows them: the open rooms (mail node included) in tree
    // order, and the chosen article (room token, number, author, title), if any.
    Lines expandedRooms;
    std::optional<Bytes> chosenArticle;

    bool operator==(const WindowState&) const = default;
};

// The state file's name in the state directory.
inline constexpr const char* kWindowStateFileName = "window.state";

// The program's state directory, ending with "/": XDG_STATE_HOME when it names an absolute path,
// else ~/.local/state, with "mirview/" added. Empty when the user has no home. Nothing is created.
std::string windowStateDir();

// The file, one item a line with CR LF:
//   mirview window 1
//   geometry 10 20 526 437 0      (x, y, width, height, maximized)
//   splitter 81 280               (tree panel, viewer panel)
//   room   1. SALON    : room     (one line per open room)
//   article SALON #0001/JA1ABC  [title]
// Node texts follow the keyword and one blank as they are, in Shift-JIS.
Bytes formatWindowState(const WindowState& state);
// Nothing when the text is not such a file: a wrong first line, an unknown keyword, a number
// that is not one, a geometry or splitter line missing or given twice.
std::optional<WindowState> parseWindowState(const Bytes& text);

// The state in `dir`'s state file; nothing when it is missing, unreadable or damaged.
std::optional<WindowState> readWindowState(const std::string& dir);
// Writes the state file in `dir` atomically, creating `dir` and the directories above it 0700
// when missing. Throws FileError naming the file or directory.
void writeWindowState(const std::string& dir, const WindowState& state);

}  // namespace mirview
