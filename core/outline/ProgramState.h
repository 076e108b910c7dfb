#pragma once
// The state the main window owns for the whole run and the other parts of the program share:
// the program directory, today's stamp, the user's callsign, the room list, the members,
// the filed articles' texts and the outline of the tree.

#include <string>
#include <vector>

#include "core/outline/ArticleStore.h"
#include "core/outline/Outline.h"
#include "core/text/TextFile.h"

namespace mirview {

enum class LoadMode { DailyLog, ChosenFile, PastLog, CallCapture };

struct ProgramState {
    std::string programDir;     // ends with "/"
    std::string executableDir;  // where the program and its helpers are installed, ends with "/"
    Bytes todayStamp;           // MMDD
    Bytes userCall;
    Lines members;
    Lines rooms;  // the room list's lines, one room entry each
    // The filed articles' texts, in slots 1 and up, as many as are filed.
    ArticleStore articles;
    const Lines placeholderText = Lines{Bytes()};
    ArticleOutline outline;

    bool saveToFile = false;
    bool loadLog = false;
    bool loadPastLog = false;

    Lines& roomNames() { return rooms; }
    const Lines& roomNames() const { return rooms; }
    // The slot the next filed article takes.
    int articleCount() const { return static_cast<int>(articles.size()) + 1; }
    std::string settingsPath() const;
    std::string roomListPath() const;
    std::string memberPath() const;
    std::string pastLogPath() const;
    std::string firstRunFlagPath() const;

    // The lines a node carries, wherever they live: its article's text, or the placeholder for
    // mail and room nodes. Not ok() when the file the text is read from changed or vanished.
    ArticleText nodeText(NodeId id) const;
};

// "    [MAIL]    : " + callsign + "局宛のメールが届きます." in Shift-JIS.
Bytes mailNodeLabel(const Bytes& userCall);

// The mail node, then one node per room list line, each with the placeholder as data.
void buildTopLevel(ProgramState& state);

}  // namespace mirview
