#pragma once
// The main window: toolbar, article tree, article viewer and status bar, the menus and the
// close question. It owns the shared state for the whole run.

#include <QMainWindow>
#include <memory>

#include "core/outline/ProgramState.h"
#include "ui/common/MainWindowParts.h"

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;

namespace mirview {

class ArticleBrowser;
class FindBar;
class ListHousekeeping;
class UnreadArticles;
class LogLoader;
class OutlineModel;
class Prompter;
class AboutDialog;
class HelpWindow;

// The menu items and toolbar buttons of the main window. A command reached from the main menu,
// the tree's popup and the toolbar under different captions has one item or button in each;
// the window binds its own commands where it makes them, the program start binds the others.
struct MainWindowCommands {
    // "ﾌｧｲﾙ(&F)"
    QAction* readFileItem = nullptr;
    QAction* clearListItem = nullptr;
    QAction* erasePastLogItem = nullptr;
    QAction* exitItem = nullptr;
    // "編集(&E)"
    QAction* copyItem = nullptr;
    QAction* selectAllItem = nullptr;
    QAction* findItem = nullptr;
    QAction* findNextItem = nullptr;
    QAction* findPreviousItem = nullptr;
    // "機能(&A)"
    QAction* writeMailItem = nullptr;
    QAction* membersItem = nullptr;
    QAction* editUploadItem = nullptr;
    QAction* writeRoomItem = nullptr;
    QAction* callBoardItem = nullptr;
    QAction* nextUnreadItem = nullptr;
    // "設定(&O)"
    QAction* settingsItem = nullptr;
    QAction* fontItem = nullptr;
    QAction* toolbarItem = nullptr;
    // "ﾍﾙﾌﾟ(&H)"
    QAction* helpItem = nullptr;
    QAction* aboutItem = nullptr;
    // The tree's popup.
    QAction* replyPopupItem = nullptr;
    QAction* writeRoomPopupItem = nullptr;
    QAction* writeMailPopupItem = nullptr;
    QAction* readFilePopupItem = nullptr;
    QAction* settingsPopupItem = nullptr;
    QAction* editUploadPopupItem = nullptr;
    // The toolbar, left to right.
    QToolButton* readFileButton = nullptr;
    QToolButton* writeMailButton = nullptr;
    QToolButton* membersButton = nullptr;
    QToolButton* editUploadButton = nullptr;
    QToolButton* writeRoomButton = nullptr;
    QToolButton* settingsButton = nullptr;
    QToolButton* nextUnreadButton = nullptr;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Prompter& prompter, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Builds the shared state and the window's content; reads at start what the settings ask.
    void startUp();
    void applyFont();

    MainWindowParts& parts() { return parts_; }
    ProgramState& state() { return state_; }
    LogLoader& logLoader() { return *logLoader_; }
    ArticleBrowser& browser() { return *browser_; }
    UnreadArticles& unread() { return *unread_; }
    FindBar& findBar() { return *findBar_; }
    const MainWindowCommands& commands() const { return commands_; }
    QMenu* treeMenu() const { return treeMenu_; }
    QString fontName() const { return parts_.fontName; }
    int fontSize() const { return parts_.fontSize; }

    void closeProgram();
    void readCaptureFile();
    void showHelp();
    void showAbout();
    // The About box is made at start, in its place in the order the windows are created.
    void createAboutBox();
    bool confirmClose();
    // None: the toolbar is shown and hidden by its menu tick only, not by a menu of the window's.
    QMenu* createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    void createActions();
    void createToolbar();
    QAction* addItem(QMenu* menu, const char* name, const char* caption);
    // Where the window stood, the splitter, the open rooms and the chosen article, kept in the
    // user's state directory from one run to the next.
    void restoreWindowState();
    void saveWindowState();

    ProgramState state_;
    Prompter& prompter_;
    MainWindowParts parts_;
    OutlineModel* model_ = nullptr;
    std::unique_ptr<LogLoader> logLoader_;
    ArticleBrowser* browser_ = nullptr;
    FindBar* findBar_ = nullptr;
    ListHousekeeping* housekeeping_ = nullptr;
    UnreadArticles* unread_ = nullptr;
    MainWindowCommands commands_;
    QMenu* treeMenu_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    AboutDialog* aboutBox_ = nullptr;
    HelpWindow* helpWindow_ = nullptr;
};

}  // namespace mirview
