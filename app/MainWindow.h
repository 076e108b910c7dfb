#pragma once
// The main window: toolbar, article tree, article viewer and status bar, the menus and the
// close question. It owns the shared state for the whole run.

#include <QMainWindow>
#include <QMap>
#include <memory>

#include "core/outline/ProgramState.h"
#include "ui/common/MainWindowParts.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QTreeView;

namespace mirview {

class ArticleBrowser;
class ListHousekeeping;
class LogLoader;
class OutlineModel;
class Prompter;
class AboutDialog;
class HelpWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Prompter& prompter, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Builds the shared state and the window's content; reads at start what the settings ask.
    void FormCreate();
    void rebuildTopLevel();
    void applyFont();

    MainWindowParts& parts() { return parts_; }
    ProgramState& state() { return state_; }
    LogLoader& logLoader() { return *logLoader_; }
    ArticleBrowser& browser() { return *browser_; }
    ListHousekeeping& housekeeping() { return *housekeeping_; }
    // A menu item or toolbar button by its object name (K3, KUpLoad1, ExplorerButton1 ...).
    QAction* action(const QString& name) const;
    QToolButton* toolButton(const QString& name) const;
    QMenu* treeMenu() const { return Menu1_; }
    QString fontName() const { return parts_.fontName; }
    int fontSize() const { return parts_.fontSize; }

    void closeProgram();
    void readCaptureFile();
    void showHelp();
    void showAbout();
    // The About box is made at start, in its place in the order the windows are created.
    void createAboutBox();
    bool confirmClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    void buildToolbar();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption);

    ProgramState state_;
    Prompter& prompter_;
    MainWindowParts parts_;
    OutlineModel* model_ = nullptr;
    std::unique_ptr<LogLoader> logLoader_;
    ArticleBrowser* browser_ = nullptr;
    ListHousekeeping* housekeeping_ = nullptr;
    QMap<QString, QAction*> actions_;
    QMap<QString, QToolButton*> toolButtons_;
    QMenu* Menu1_ = nullptr;
    QFrame* Panel1_ = nullptr;
    QWidget* Panel4_ = nullptr;
    AboutDialog* aboutBox_ = nullptr;
    HelpWindow* helpWindow_ = nullptr;
};

}  // namespace mirview
