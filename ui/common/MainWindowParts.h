#pragma once
// What the commands of every part of the program use of the main window: the shared state, the
// prompter, the tree and the viewer, the status panels and the menu items whose state they set.
// The main window fills it in once; the commands keep a reference to it.

#include <QString>

#include "core/outline/ProgramState.h"

class QAction;
class QLabel;
class QMainWindow;
class QPlainTextEdit;
class QTreeView;
class QWidget;

namespace mirview {

class OutlineModel;
class Prompter;

struct MainWindowParts {
    ProgramState& state;
    Prompter& prompter;
    QMainWindow* window = nullptr;
    QTreeView* tree = nullptr;
    OutlineModel* model = nullptr;
    QPlainTextEdit* viewer = nullptr;
    QLabel* stateLabel = nullptr;    // reading and display state
    QLabel* fileLabel = nullptr;     // "[Cannot open LOG File.]  "
    QWidget* toolbar = nullptr;      // the toolbar, shown or hidden as a whole
    QAction* replyAction = nullptr;  // reply, enabled while an article is chosen
    QAction* copyAction = nullptr;
    QAction* selectAllAction = nullptr;
    QAction* toolbarAction = nullptr;  // toolbar tick
    QString fontName{};                // font of the tree and the viewer, at most 31 characters
    int fontSize = 10;                 // points

    void setStateText(const QString& text) const;
    void setFileText(const QString& text) const;
    // The node selected in the tree, or kNoNode.
    NodeId selectedNode() const;
    // Shows or hides the toolbar with its menu tick.
    void showToolbar(bool shown) const;
    // Whether the toolbar panel is shown (the tick of a checkable item has already changed by
    // the time its command runs, so it is not the flag).
    bool toolbarShown() const;
    // Sets the font of the tree and the viewer from fontName and fontSize.
    void applyFont() const;
};

}  // namespace mirview
