#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "app/AboutDialog.h"
#include "app/HelpWindow.h"
#include "core/capture/StartState.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "core/settings/WindowState.h"
#include "core/text/Cp932.h"
#include "resources/Pictures.h"
#include "ui/common/OutlineModel.h"
#include "ui/common/ProgramFont.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"
#include "ui/reading/ArticleBrowser.h"
#include "ui/reading/FindBar.h"
#include "ui/reading/ListHousekeeping.h"
#include "ui/reading/LogLoader.h"
#include "ui/reading/UnreadArticles.h"

namespace mirview {

namespace {

constexpr int kMaxFontName = 31;
constexpr int kTreePanelStartHeight = 81;

// One side of the splitter: a sunken panel around a view. It may be made as small as the
// view's one line with its frame and a horizontal scroll bar, whatever the view would ask for,
// and no smaller, so a drag can neither close the tree nor push the viewer out of the window.
class SplitterPane : public QFrame {
public:
    explicit SplitterPane(QWidget* parent) : QFrame(parent) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
    }
    void setView(QAbstractScrollArea* view, std::function<int()> lineHeight) {
        view_ = view;
        lineHeight_ = std::move(lineHeight);
        layout()->addWidget(view);
    }
    QSize minimumSizeHint() const override {
        const QMargins margins = layout()->contentsMargins();
        const int scrollBar = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
        return {0, 2 * frameWidth() + margins.top() + margins.bottom() + lineHeight_() + scrollBar};
    }

private:
    QAbstractScrollArea* view_ = nullptr;
    std::function<int()> lineHeight_;
};

// The bar between the panels: a plain strip of the window's colour, without the grip a style
// draws. Qt widens a bar this thin by a margin on either side, to be easier to grab, and
// measures the grip from the widened edge; measured from the bar itself, the bar stays under
// the pointer from the press on and does not step when it is only clicked.
class SplitterBar : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override {
        const QPointF onBar = event->position() - QPointF(contentsMargins().left(), contentsMargins().top());
        QMouseEvent pressOnBar(event->type(), onBar, event->scenePosition(), event->globalPosition(), event->button(),
                               event->buttons(), event->modifiers());
        QSplitterHandle::mousePressEvent(&pressOnBar);
    }
};

// The splitter of the tree and the viewer. It keeps the share of its height that the tree has
// when the window is resized, so a larger window shows more of both; the share is where the bar
// was first laid out, then where it was dragged or placed. A panel's least height still holds.
class Splitter : public QSplitter {
public:
    Splitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
        connect(this, &QSplitter::splitterMoved, this, [this] { rememberTreeShare(); });
    }

    // Puts the bar where the panels get these heights, and keeps that share from then on.
    void placeBar(int treeHeight, int viewerHeight) {
        setSizes({treeHeight, viewerHeight});
        if (treeHeight + viewerHeight > 0) treeShare_ = double(treeHeight) / (treeHeight + viewerHeight);
    }

protected:
    QSplitterHandle* createHandle() override { return new SplitterBar(orientation(), this); }

    void resizeEvent(QResizeEvent* event) override {
        QSplitter::resizeEvent(event);
        if (treeShare_ < 0) {
            rememberTreeShare();
            return;
        }
        const QList<int> heights = sizes();
        const int total = heights.value(0) + heights.value(1);
        if (total <= 0) return;
        const int tree = qRound(treeShare_ * total);
        setSizes({tree, total - tree});
    }

private:
    void rememberTreeShare() {
        const QList<int> heights = sizes();
        const int total = heights.value(0) + heights.value(1);
        if (total > 0) treeShare_ = double(heights.value(0)) / total;
    }

    // The tree's part of the two panels' height; negative until the splitter is first laid out.
    double treeShare_ = -1;
};

}  // namespace

MainWindow::MainWindow(Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), prompter_(prompter), parts_{state_, prompter} {
    setObjectName(QStringLiteral("Form1"));
    resize(526, 437);
    buildWidgets();
    parts_.window = this;
    browser_ = new ArticleBrowser(parts_, this);
    findBar_ = new FindBar(parts_, centralWidget());
    centralWidget()->layout()->addWidget(findBar_);
    housekeeping_ = new ListHousekeeping(parts_, this);
    unread_ = new UnreadArticles(parts_, this);
    browser_->articleShown = [this](NodeId node) { unread_->markShown(node); };
    createActions();
    createToolbar();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWidgets() {
    splitter_ = new Splitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("Splitter"));
    splitter_->setHandleWidth(2);
    splitter_->setChildrenCollapsible(false);
    // The panels resize while the bar is dragged, not only when it is let go.
    splitter_->setOpaqueResize(true);

    auto* treePanel = new SplitterPane(splitter_);
    treePanel->setObjectName(QStringLiteral("Panel1"));
    auto* tree = new QTreeView(treePanel);
    tree->setObjectName(QStringLiteral("sheet"));
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setRootIsDecorated(true);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setExpandsOnDoubleClick(true);
    model_ = new OutlineModel(state_.outline, this);
    tree->setModel(model_);
    // The tree and the viewer have no label of their own; a screen reader names them by these.
    tree->setAccessibleName(QStringLiteral("記事の一覧"));
    tree->setAccessibleDescription(QStringLiteral("メールとルームごとの記事"));
    treePanel->setView(tree, [tree] {
        const int row = tree->model()->rowCount() > 0 ? tree->sizeHintForRow(0) : -1;
        return std::max(row, tree->fontMetrics().height());
    });
    parts_.tree = tree;
    parts_.model = model_;

    auto* viewPanel = new SplitterPane(splitter_);
    viewPanel->setObjectName(QStringLiteral("Panel2"));
    auto* view = new QPlainTextEdit(viewPanel);
    view->setObjectName(QStringLiteral("View"));
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    view->setAccessibleName(QStringLiteral("記事の本文"));
    viewPanel->setView(
        view, [view] { return view->fontMetrics().lineSpacing() + 2 * int(view->document()->documentMargin()); });
    parts_.viewer = view;

    splitter_->addWidget(treePanel);
    splitter_->addWidget(viewPanel);
    splitter_->handle(1)->setObjectName(QStringLiteral("Panel4"));
    // At first the tree has its start height and the viewer the rest; from then on the splitter
    // keeps their share.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({kTreePanelStartHeight, QWIDGETSIZE_MAX});
    // The find bar goes under the splitter, shown only while it is in use.
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(splitter_);
    setCentralWidget(central);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setFont(programFont(QStringLiteral("Terminal"), 10));
    auto* stateLabel = new QLabel(QStringLiteral("待機中"), status);
    stateLabel->setObjectName(QStringLiteral("StatusPanel0"));
    stateLabel->setTextFormat(Qt::PlainText);
    stateLabel->setFixedWidth(75);
    auto* fileLabel = new QLabel(status);
    fileLabel->setObjectName(QStringLiteral("StatusPanel1"));
    fileLabel->setTextFormat(Qt::PlainText);
    status->addWidget(stateLabel);
    status->addWidget(fileLabel, 1);
    setStatusBar(status);
    parts_.stateLabel = stateLabel;
    parts_.fileLabel = fileLabel;
}

QAction* MainWindow::addItem(QMenu* menu, const char* name, const char* caption) {
    auto* item = new QAction(QString::fromUtf8(caption), this);
    item->setObjectName(QString::fromUtf8(name));
    menu->addAction(item);
    return item;
}

void MainWindow::createActions() {
    MainWindowCommands& commands = commands_;
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("File1"));
    commands.readFileItem = addItem(file, "KUpLoad1", "ﾌｧｲﾙから読み込む(&U)");
    connect(commands.readFileItem, &QAction::triggered, this, &MainWindow::readCaptureFile);
    file->addSeparator();
    commands.clearListItem = addItem(file, "K4", "リストの初期化(&F)");
    connect(commands.clearListItem, &QAction::triggered, housekeeping_, &ListHousekeeping::clearArticleList);
    commands.erasePastLogItem = addItem(file, "KE1", "過去のログを消去(&E)");
    connect(commands.erasePastLogItem, &QAction::triggered, housekeeping_, &ListHousekeeping::erasePastLog);
    file->addSeparator();
    commands.exitItem = addItem(file, "K1", "終了(&E)");
    commands.exitItem->setShortcut(QKeySequence(Qt::Key_F12));
    connect(commands.exitItem, &QAction::triggered, this, &MainWindow::closeProgram);

    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("EditE1"));
    commands.copyItem = addItem(edit, "CopyC1", "コピー(&C)");
    commands.copyItem->setEnabled(false);
    connect(commands.copyItem, &QAction::triggered, browser_, &ArticleBrowser::copySelection);
    edit->addSeparator();
    commands.selectAllItem = addItem(edit, "SelectAllA1", "全てを選択(&A)");
    commands.selectAllItem->setEnabled(false);
    connect(commands.selectAllItem, &QAction::triggered, browser_, &ArticleBrowser::selectAllText);
    edit->addSeparator();
    commands.findItem = addItem(edit, "FindF1", "検索(&F)");
    commands.findItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(commands.findItem, &QAction::triggered, findBar_, &FindBar::open);
    commands.findNextItem = addItem(edit, "FindNextN1", "次を検索(&N)");
    commands.findNextItem->setShortcut(QKeySequence(Qt::Key_F3));
    connect(commands.findNextItem, &QAction::triggered, findBar_, [this] { findBar_->step(1); });
    commands.findPreviousItem = addItem(edit, "FindPreviousP1", "前を検索(&P)");
    commands.findPreviousItem->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(commands.findPreviousItem, &QAction::triggered, findBar_, [this] { findBar_->step(-1); });

    // The composing commands and the call are bound by the program start.
    QMenu* functions = bar->addMenu(QStringLiteral("機能(&A)"));
    functions->setObjectName(QStringLiteral("Mail1"));
    commands.writeMailItem = addItem(functions, "KW1", "ﾒｰﾙ書き込み(&W)");
    commands.membersItem = addItem(functions, "K6", "メンバーリスト(&M)");
    commands.editUploadItem = addItem(functions, "KO1", "アップロードファイルの編集(&O)");
    commands.writeRoomItem = addItem(functions, "KR1", "ルームに書き込む(&R)");
    commands.callBoardItem = addItem(functions, "K5", "最新未読の読み出し(&N)");
    commands.nextUnreadItem = addItem(functions, "NextUnread1", "次の未読(&U)");
    connect(commands.nextUnreadItem, &QAction::triggered, unread_, &UnreadArticles::goToNextUnread);

    // The settings dialog is bound by the program start.
    QMenu* options = bar->addMenu(QStringLiteral("設定(&O)"));
    options->setObjectName(QStringLiteral("OptionO1"));
    commands.settingsItem = addItem(options, "K2", "設定メニュー(&S)");
    commands.fontItem = addItem(options, "KF1", "フォント(&F)");
    connect(commands.fontItem, &QAction::triggered, browser_, &ArticleBrowser::chooseFont);
    options->addSeparator();
    commands.toolbarItem = addItem(options, "toolb", "ツールバー");
    commands.toolbarItem->setCheckable(true);
    commands.toolbarItem->setChecked(true);
    connect(commands.toolbarItem, &QAction::triggered, browser_, &ArticleBrowser::toggleToolbar);

    QMenu* help = bar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->setObjectName(QStringLiteral("HelpH1"));
    commands.helpItem = addItem(help, "KU1", "ミルカログビュワーの使い方(&U)");
    connect(commands.helpItem, &QAction::triggered, this, &MainWindow::showHelp);
    commands.aboutItem = addItem(help, "Aboutthisapplication1", "ミルカログビュワーについて(&A)");
    connect(commands.aboutItem, &QAction::triggered, this, &MainWindow::showAbout);

    // The tree's popup: the reply, the composing commands and the settings dialog are bound by
    // the program start.
    treeMenu_ = new QMenu(this);
    treeMenu_->setObjectName(QStringLiteral("Menu1"));
    commands.replyPopupItem = addItem(treeMenu_, "K3", "返事を書く(&R)");
    commands.replyPopupItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    commands.replyPopupItem->setEnabled(false);
    commands.writeRoomPopupItem = addItem(treeMenu_, "K7", "ﾙｰﾑにﾒｯｾｰｼﾞを書く(&W)");
    commands.writeRoomPopupItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    commands.writeMailPopupItem = addItem(treeMenu_, "K8", "メールを書く(&M)");
    treeMenu_->addSeparator();
    commands.readFilePopupItem = addItem(treeMenu_, "KR2", "ﾌｧｲﾙから読み込む(&R)");
    connect(commands.readFilePopupItem, &QAction::triggered, this, &MainWindow::readCaptureFile);
    commands.settingsPopupItem = addItem(treeMenu_, "KS1", "設定(&S)");
    commands.editUploadPopupItem = addItem(treeMenu_, "KE2", "ｱｯﾌﾟﾛｰﾄﾞﾌｧｲﾙの編集(&E)");
    // The popup's short cuts work wherever the window has the focus, as the menu bar's do.
    addActions(treeMenu_->actions());
    connect(parts_.tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { treeMenu_->popup(parts_.tree->viewport()->mapToGlobal(at)); });

    parts_.replyAction = commands.replyPopupItem;
    parts_.copyAction = commands.copyItem;
    parts_.selectAllAction = commands.selectAllItem;
    parts_.toolbarAction = commands.toolbarItem;
}

void MainWindow::createToolbar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Panel5"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    // What the toolbar hands on to the buttons in it. A new icon size also frees the toolbar's
    // height, so the height is fixed after it.
    toolbar_->setIconSize(QSize(20, 20));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setFixedHeight(40);
    toolbar_->setContentsMargins(0, 0, 0, 0);
    // The buttons stand side by side from the left edge.
    toolbar_->layout()->setContentsMargins(0, 0, 0, 0);
    toolbar_->layout()->setSpacing(0);
    addToolBar(Qt::TopToolBarArea, toolbar_);
    parts_.toolbar = toolbar_;

    // The picture and the line behind the buttons are no items of the toolbar: they lie under
    // the whole of it.
    auto* background = new QLabel(toolbar_);
    background->setObjectName(QStringLiteral("Image1"));
    background->setScaledContents(true);
    background->setPixmap(pictures::toolbarBackground(640, 40));
    background->setGeometry(0, 0, 4000, 40);
    background->setAccessibleName(QStringLiteral("ツールバーの背景"));
    background->setAccessibleDescription(QStringLiteral("飾りの絵"));
    auto* topLine = new QFrame(toolbar_);
    topLine->setObjectName(QStringLiteral("Bevel2"));
    topLine->setFrameShape(QFrame::HLine);
    topLine->setGeometry(0, 0, 4000, 1);
    topLine->lower();
    background->lower();

    const QFont buttonFont = programFont(QStringLiteral("Terminal"), 8);
    // `description` is what a screen reader says of the button beside its caption: the hint,
    // or for the button that has none, the menu item it stands for.
    auto addButton = [&](const char* name, const char* caption, const char* hint, pictures::Tool picture,
                         const char* description) {
        auto* button = new QToolButton(toolbar_);
        button->setObjectName(QString::fromUtf8(name));
        button->setText(QString::fromUtf8(caption));
        button->setToolTip(QString::fromUtf8(hint));
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(QString::fromUtf8(description));
        button->setIcon(pictures::toolButton(picture));
        button->setIconSize(QSize(20, 20));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFont(buttonFont);
        button->setFixedSize(52, 35);
        toolbar_->addWidget(button);
        return button;
    };
    MainWindowCommands& commands = commands_;
    commands.readFileButton = addButton("ExplorerButton1", "開く", "Fileを開く", pictures::Tool::Open, "Fileを開く");
    connect(commands.readFileButton, &QToolButton::clicked, this, &MainWindow::readCaptureFile);
    // The composing commands and the settings dialog are bound by the program start.
    commands.writeMailButton =
        addButton("ExplorerButton2", "メール", "メールを出す", pictures::Tool::Mail, "メールを出す");
    commands.membersButton =
        addButton("ExplorerButton3", "メンバー", "メンバー一覧", pictures::Tool::Members, "メンバー一覧");
    commands.editUploadButton =
        addButton("ExplorerButton4", "編集", "ｱｯﾌﾟﾌｧｲﾙ編集", pictures::Tool::Edit, "ｱｯﾌﾟﾌｧｲﾙ編集");
    commands.writeRoomButton =
        addButton("ExplorerButton5", "書き込み", "ルームに書き込む", pictures::Tool::Write, "ルームに書き込む");
    commands.settingsButton = addButton("ExplorerButton6", "設定", "", pictures::Tool::Settings, "設定メニュー");
    commands.nextUnreadButton = addButton("ExplorerButton7", "次の未読", "次の未読の記事を表示",
                                          pictures::Tool::NextUnread, "次の未読の記事を表示");
    connect(commands.nextUnreadButton, &QToolButton::clicked, unread_, &UnreadArticles::goToNextUnread);
    // Nothing unread, nothing to go to.
    auto enableNextUnread = [next = commands.nextUnreadItem, button = commands.nextUnreadButton](bool anyUnread) {
        next->setEnabled(anyUnread);
        button->setEnabled(anyUnread);
    };
    enableNextUnread(unread_->totalUnread() > 0);
    connect(unread_, &UnreadArticles::anyUnreadChanged, this, enableNextUnread);
}

QMenu* MainWindow::createPopupMenu() { return nullptr; }

void MainWindow::startUp() {
    setWindowTitle(QStringLiteral("ミルカログビュワー"));
    state_.executableDir = executableDir();
    // The program directory, today's stamp, the room list, the callsign, the mail and room
    // nodes and the member list, as every part of the program starts from them.
    if (!loadStartState(state_, chooseProgramDir(state_.executableDir)).roomListRead) {
        parts_.setFileText(QStringLiteral("[Cannot open RoomList.TXT]  "));
    }
    logLoader_ = std::make_unique<LogLoader>(parts_);
    // Before the readings, so that what was read in an earlier run is not new in this one.
    unread_->loadMarks();

    // Read once, then taken in this order: the daily log is read before the other switches,
    // the font and the toolbar are set.
    const Settings start = SettingsFile(state_.settingsPath()).read(Reader::Start);
    state_.loadLog = start.loadLog;
    if (state_.loadLog) logLoader_->readLog(LoadMode::DailyLog);

    parts_.fontName = toQt(cutSjis(start.fontName, kMaxFontName));
    parts_.fontSize = start.fontSize;
    state_.saveToFile = start.saveToFile;
    state_.loadPastLog = start.loadPastLog;
    parts_.showToolbar(start.toolBar);

    if (state_.loadPastLog) logLoader_->readLog(LoadMode::PastLog, start.loadCalls);
    // The calls' kept captures after the archive, whose articles they do not file again.
    if (start.loadCalls) logLoader_->readKeptCalls();
    applyFont();
    // The keyboard starts in the tree, also when the toolbar's buttons stand before it.
    parts_.tree->setFocus();
    // After the readings, so that the rooms and the article of the last run can be found.
    restoreWindowState();
}

void MainWindow::restoreWindowState() {
    const std::optional<WindowState> saved = readWindowState(windowStateDir());
    if (!saved) return;
    resize(saved->width, saved->height);
    // A place no screen shows any more (a screen taken away) is left to the window system.
    const QRect frame(saved->x, saved->y, saved->width, saved->height);
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (std::any_of(screens.begin(), screens.end(),
                    [&frame](QScreen* screen) { return screen->availableGeometry().intersects(frame); }))
        move(saved->x, saved->y);
    if (saved->maximized) setWindowState(windowState() | Qt::WindowMaximized);
    static_cast<Splitter*>(splitter_)->placeBar(saved->treeHeight, saved->viewerHeight);

    // Rooms and the article by their node text; what this run has not filed is passed over.
    QTreeView* tree = parts_.tree;
    const ArticleOutline& outline = state_.outline;
    for (const NodeId room : outline.topLevel()) {
        const Bytes text(outline.node(room).text);
        if (std::find(saved->expandedRooms.begin(), saved->expandedRooms.end(), text) != saved->expandedRooms.end())
            tree->expand(model_->indexOf(room));
    }
    if (!saved->chosenArticle) return;
    const NodeId article = outline.findFirstByText(*saved->chosenArticle);
    if (article == kNoNode || outline.node(article).level != 2) return;
    const QModelIndex index = model_->indexOf(article);
    tree->setCurrentIndex(index);
    // Shown as a click would show it; scrolled into view only when its room was left open.
    browser_->treeClicked();
    if (tree->isExpanded(index.parent())) tree->scrollTo(index);
}

void MainWindow::saveWindowState() {
    WindowState state;
    // A maximized window keeps the place and size it goes back to.
    const QRect normal = isMaximized() ? normalGeometry() : QRect(pos(), size());
    state.x = normal.x();
    state.y = normal.y();
    state.width = normal.width();
    state.height = normal.height();
    state.maximized = isMaximized();
    const QList<int> heights = splitter_->sizes();
    state.treeHeight = heights.value(0);
    state.viewerHeight = heights.value(1);
    const ArticleOutline& outline = state_.outline;
    for (const NodeId room : outline.topLevel())
        if (parts_.tree->isExpanded(model_->indexOf(room))) state.expandedRooms.emplace_back(outline.node(room).text);
    if (const NodeId chosen = parts_.selectedNode(); chosen != kNoNode && outline.node(chosen).level == 2)
        state.chosenArticle = Bytes(outline.node(chosen).text);
    try {
        writeWindowState(windowStateDir(), state);
    } catch (const FileError&) {
        // The user has asked to end: a state that cannot be kept only means the next start
        // looks as a first one does.
    }
}

void MainWindow::applyFont() { parts_.applyFont(); }

void MainWindow::closeProgram() { close(); }

void MainWindow::readCaptureFile() { logLoader_->readLog(LoadMode::ChosenFile); }

void MainWindow::showHelp() {
    if (!helpWindow_) helpWindow_ = new HelpWindow(this);
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
}

void MainWindow::createAboutBox() {
    if (!aboutBox_) aboutBox_ = new AboutDialog(this);
}

void MainWindow::showAbout() {
    createAboutBox();
    aboutBox_->setVersionText(QStringLiteral("AppVersion 1.00"));
    prompter_.runDialog(*aboutBox_);
}

bool MainWindow::confirmClose() {
    return prompter_.askOkCancel(this, QStringLiteral("MView1.00"), QStringLiteral("終了してよろしいですか？"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (confirmClose()) {
        saveWindowState();
        unread_->saveMarks();
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace mirview
