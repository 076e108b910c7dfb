#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/AboutDialog.h"
#include "app/HelpWindow.h"
#include "core/capture/StartState.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "core/text/Cp932.h"
#include "resources/Pictures.h"
#include "ui/common/OutlineModel.h"
#include "ui/common/ProgramFont.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"
#include "ui/reading/ArticleBrowser.h"
#include "ui/reading/ListHousekeeping.h"
#include "ui/reading/LogLoader.h"

namespace mirview {

namespace {

constexpr int kMaxFontName = 31;

}  // namespace

MainWindow::MainWindow(Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), prompter_(prompter), parts_{state_, prompter} {
    setObjectName(QStringLiteral("Form1"));
    resize(526, 437);
    buildWidgets();
    buildMenus();
    buildToolbar();
    parts_.window = this;
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWidgets() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QWidget(central);
    toolbar->setObjectName(QStringLiteral("Panel5"));
    toolbar->setFixedHeight(40);
    layout->addWidget(toolbar);
    parts_.toolbar = toolbar;

    Panel1_ = new QFrame(central);
    Panel1_->setObjectName(QStringLiteral("Panel1"));
    Panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1_->setFixedHeight(81);
    auto* treeLayout = new QVBoxLayout(Panel1_);
    treeLayout->setContentsMargins(1, 1, 1, 1);
    auto* sheet = new QTreeView(Panel1_);
    sheet->setObjectName(QStringLiteral("sheet"));
    sheet->setHeaderHidden(true);
    sheet->setUniformRowHeights(true);
    sheet->setRootIsDecorated(true);
    sheet->setFrameShape(QFrame::NoFrame);
    sheet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sheet->setContextMenuPolicy(Qt::CustomContextMenu);
    sheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sheet->setExpandsOnDoubleClick(true);
    model_ = new OutlineModel(state_.outline, this);
    sheet->setModel(model_);
    // The tree and the viewer have no label of their own; a screen reader names them by these.
    sheet->setAccessibleName(QStringLiteral("記事の一覧"));
    sheet->setAccessibleDescription(QStringLiteral("メールとルームごとの記事"));
    treeLayout->addWidget(sheet);
    layout->addWidget(Panel1_);
    parts_.tree = sheet;
    parts_.model = model_;

    Panel4_ = new QWidget(central);
    Panel4_->setObjectName(QStringLiteral("Panel4"));
    Panel4_->setFixedHeight(2);
    Panel4_->setCursor(Qt::SplitVCursor);
    layout->addWidget(Panel4_);

    auto* Panel2 = new QFrame(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* viewLayout = new QVBoxLayout(Panel2);
    viewLayout->setContentsMargins(1, 1, 1, 1);
    auto* view = new QPlainTextEdit(Panel2);
    view->setObjectName(QStringLiteral("View"));
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    view->setAccessibleName(QStringLiteral("記事の本文"));
    viewLayout->addWidget(view);
    layout->addWidget(Panel2, 1);
    parts_.viewer = view;

    setCentralWidget(central);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setFont(programFont(QStringLiteral("Terminal"), 10));
    auto* panel0 = new QLabel(QStringLiteral("待機中"), status);
    panel0->setObjectName(QStringLiteral("StatusPanel0"));
    panel0->setTextFormat(Qt::PlainText);
    panel0->setFixedWidth(75);
    auto* panel1 = new QLabel(status);
    panel1->setObjectName(QStringLiteral("StatusPanel1"));
    panel1->setTextFormat(Qt::PlainText);
    status->addWidget(panel0);
    status->addWidget(panel1, 1);
    setStatusBar(status);
    parts_.stateLabel = panel0;
    parts_.fileLabel = panel1;
}

QAction* MainWindow::addItem(QMenu* menu, const QString& name, const QString& caption) {
    auto* item = new QAction(caption, this);
    item->setObjectName(name);
    menu->addAction(item);
    actions_.insert(name, item);
    return item;
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("File1"));
    addItem(file, QStringLiteral("KUpLoad1"), QStringLiteral("ﾌｧｲﾙから読み込む(&U)"));
    file->addSeparator();
    addItem(file, QStringLiteral("K4"), QStringLiteral("リストの初期化(&F)"));
    addItem(file, QStringLiteral("KE1"), QStringLiteral("過去のログを消去(&E)"));
    file->addSeparator();
    addItem(file, QStringLiteral("K1"), QStringLiteral("終了(&E)"))->setShortcut(QKeySequence(Qt::Key_F12));

    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("EditE1"));
    addItem(edit, QStringLiteral("CopyC1"), QStringLiteral("コピー(&C)"))->setEnabled(false);
    edit->addSeparator();
    addItem(edit, QStringLiteral("SelectAllA1"), QStringLiteral("全てを選択(&A)"))->setEnabled(false);

    QMenu* functions = bar->addMenu(QStringLiteral("機能(&A)"));
    functions->setObjectName(QStringLiteral("Mail1"));
    addItem(functions, QStringLiteral("KW1"), QStringLiteral("ﾒｰﾙ書き込み(&W)"));
    addItem(functions, QStringLiteral("K6"), QStringLiteral("メンバーリスト(&M)"));
    addItem(functions, QStringLiteral("KO1"), QStringLiteral("アップロードファイルの編集(&O)"));
    addItem(functions, QStringLiteral("KR1"), QStringLiteral("ルームに書き込む(&R)"));
    addItem(functions, QStringLiteral("K5"), QStringLiteral("最新未読の読み出し(&N)"));

    QMenu* options = bar->addMenu(QStringLiteral("設定(&O)"));
    options->setObjectName(QStringLiteral("OptionO1"));
    addItem(options, QStringLiteral("K2"), QStringLiteral("設定メニュー(&S)"));
    addItem(options, QStringLiteral("KF1"), QStringLiteral("フォント(&F)"));
    options->addSeparator();
    QAction* toolb = addItem(options, QStringLiteral("toolb"), QStringLiteral("ツールバー"));
    toolb->setCheckable(true);
    toolb->setChecked(true);

    QMenu* help = bar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->setObjectName(QStringLiteral("HelpH1"));
    addItem(help, QStringLiteral("KU1"), QStringLiteral("ミルカログビュワーの使い方(&U)"));
    addItem(help, QStringLiteral("Aboutthisapplication1"), QStringLiteral("ミルカログビュワーについて(&A)"));

    Menu1_ = new QMenu(this);
    Menu1_->setObjectName(QStringLiteral("Menu1"));
    QAction* K3 = addItem(Menu1_, QStringLiteral("K3"), QStringLiteral("返事を書く(&R)"));
    K3->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    K3->setEnabled(false);
    addItem(Menu1_, QStringLiteral("K7"), QStringLiteral("ﾙｰﾑにﾒｯｾｰｼﾞを書く(&W)"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    addItem(Menu1_, QStringLiteral("K8"), QStringLiteral("メールを書く(&M)"));
    Menu1_->addSeparator();
    addItem(Menu1_, QStringLiteral("KR2"), QStringLiteral("ﾌｧｲﾙから読み込む(&R)"));
    addItem(Menu1_, QStringLiteral("KS1"), QStringLiteral("設定(&S)"));
    addItem(Menu1_, QStringLiteral("KE2"), QStringLiteral("ｱｯﾌﾟﾛｰﾄﾞﾌｧｲﾙの編集(&E)"));
    // The popup's short cuts work wherever the window has the focus, as the menu bar's do.
    addActions(Menu1_->actions());
    connect(parts_.tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Menu1_->popup(parts_.tree->viewport()->mapToGlobal(at)); });

    parts_.replyAction = K3;
    parts_.copyAction = actions_.value(QStringLiteral("CopyC1"));
    parts_.selectAllAction = actions_.value(QStringLiteral("SelectAllA1"));
    parts_.toolbarAction = toolb;

    connect(actions_.value(QStringLiteral("K1")), &QAction::triggered, this, &MainWindow::closeProgram);
    connect(actions_.value(QStringLiteral("KUpLoad1")), &QAction::triggered, this, &MainWindow::readCaptureFile);
    connect(actions_.value(QStringLiteral("KR2")), &QAction::triggered, this, &MainWindow::readCaptureFile);
    connect(actions_.value(QStringLiteral("KU1")), &QAction::triggered, this, &MainWindow::showHelp);
    connect(actions_.value(QStringLiteral("Aboutthisapplication1")), &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::buildToolbar() {
    QWidget* toolbar = parts_.toolbar;
    auto* Image1 = new QLabel(toolbar);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(pictures::toolbarBackground(640, 40));
    Image1->setGeometry(0, 0, 4000, 40);
    Image1->setAccessibleName(QStringLiteral("ツールバーの背景"));
    Image1->setAccessibleDescription(QStringLiteral("飾りの絵"));
    auto* Bevel2 = new QFrame(toolbar);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setGeometry(0, 0, 4000, 1);

    struct Button {
        const char* name;
        const char* caption;
        const char* hint;
        pictures::Tool picture;
        // What a screen reader says of the button beside its caption: the hint, or for the button
        // that has none, the menu item it stands for.
        const char* description;
    };
    const Button buttons[] = {
        {"ExplorerButton1", "開く", "Fileを開く", pictures::Tool::Open, "Fileを開く"},
        {"ExplorerButton2", "メール", "メールを出す", pictures::Tool::Mail, "メールを出す"},
        {"ExplorerButton3", "メンバー", "メンバー一覧", pictures::Tool::Members, "メンバー一覧"},
        {"ExplorerButton4", "編集", "ｱｯﾌﾟﾌｧｲﾙ編集", pictures::Tool::Edit, "ｱｯﾌﾟﾌｧｲﾙ編集"},
        {"ExplorerButton5", "書き込み", "ルームに書き込む", pictures::Tool::Write, "ルームに書き込む"},
        {"ExplorerButton6", "設定", "", pictures::Tool::Settings, "設定メニュー"},
    };
    const QFont buttonFont = programFont(QStringLiteral("Terminal"), 8);
    int x = 0;
    for (const Button& b : buttons) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(QString::fromUtf8(b.name));
        button->setText(QString::fromUtf8(b.caption));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(QString::fromUtf8(b.description));
        button->setIcon(pictures::toolButton(b.picture));
        button->setIconSize(QSize(20, 20));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFont(buttonFont);
        button->setGeometry(x, 3, 52, 35);
        toolButtons_.insert(button->objectName(), button);
        x += 51;
    }
    connect(toolButtons_.value(QStringLiteral("ExplorerButton1")), &QToolButton::clicked, this,
            &MainWindow::readCaptureFile);
}

QAction* MainWindow::action(const QString& name) const { return actions_.value(name); }
QToolButton* MainWindow::toolButton(const QString& name) const { return toolButtons_.value(name); }

void MainWindow::FormCreate() {
    setWindowTitle(QStringLiteral("ミルカログビュワー"));
    state_.executableDir = executableDir();
    // The program directory, today's stamp, the room list, the callsign, the mail and room
    // nodes and the member list, as every part of the program starts from them.
    if (!loadStartState(state_, chooseProgramDir(state_.executableDir)).roomListRead) {
        parts_.setFileText(QStringLiteral("[Cannot open RoomList.TXT]  "));
    }
    logLoader_ = std::make_unique<LogLoader>(parts_);
    browser_ = new ArticleBrowser(parts_, Panel1_, Panel4_, this);
    connect(action(QStringLiteral("CopyC1")), &QAction::triggered, browser_, &ArticleBrowser::copySelection);
    connect(action(QStringLiteral("SelectAllA1")), &QAction::triggered, browser_, &ArticleBrowser::selectAllText);
    connect(action(QStringLiteral("KF1")), &QAction::triggered, browser_, &ArticleBrowser::chooseFont);
    connect(action(QStringLiteral("toolb")), &QAction::triggered, browser_, &ArticleBrowser::toggleToolbar);
    housekeeping_ = new ListHousekeeping(parts_, this);
    connect(action(QStringLiteral("K4")), &QAction::triggered, housekeeping_, &ListHousekeeping::clearArticleList);
    connect(action(QStringLiteral("KE1")), &QAction::triggered, housekeeping_, &ListHousekeeping::erasePastLog);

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

    if (state_.loadPastLog) logLoader_->readLog(LoadMode::PastLog);
    applyFont();
    // The keyboard starts in the tree, also when the toolbar's buttons stand before it.
    parts_.tree->setFocus();
}

void MainWindow::rebuildTopLevel() { buildTopLevel(state_); }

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
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace mirview
