#pragma once
// The state the main window owns for the whole run and the other parts of the program share:
// the program directory, today's stamp, the user's callsign, the room list, the members,
// the article table and the outline of the tree.

#include <string>
#include <vector>

#include "core/outline/Outline.h"
#include "core/text/TextFile.h"

namespace mirview {

enum class LoadMode { DailyLog, ChosenFile, PastLog, CallCapture };

inline constexpr int kArticleSlots = 65536;  // slot 0 is the room list; 1..65535 are articles

struct ProgramState {
    std::string programDir;     // ends with "/"
    std::string executableDir;  // where the program and its helpers are installed, ends with "/"
    Bytes todayStamp;           // MMDD
    Bytes userCall;
    Lines members;
    // Slot 0 holds the room list; slots 1.. hold filed articles. Grows as articles are filed,
    // never beyond kArticleSlots.
    std::vector<Lines> articleTexts = std::vector<Lines>(1);
    int articleCount = 1;  // next free slot
    const Lines placeholderText = Lines{Bytes()};
    ArticleOutline outline;

    bool saveToFile = false;
    bool loadLog = false;
    bool loadPastLog = false;

    Lines& roomNames() { return articleTexts[0]; }
    const Lines& roomNames() const { return articleTexts[0]; }
    std::string settingsPath() const;
    std::string roomListPath() const;
    std::string memberPath() const;
    std::string pastLogPath() const;
    std::string firstRunFlagPath() const;

    // The lines a node carries: its article's text, or the placeholder for mail and room nodes.
    const Lines& nodeText(NodeId id) const;
};

// "    [MAIL]    : " + callsign + "局宛のメールが届きます." in Shift-JIS.
Bytes mailNodeLabel(const Bytes& userCall);

// The mail node, then one node per room list line, each with the placeholder as data.
void buildTopLevel(ProgramState& state);

}  // namespace mirview
