// The main window as a new user meets it: captions, short cuts and start states of every menu
// item, the top level of the tree, the toolbar, the close question.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>

#include "app/MainWindow.h"
#include "core/text/TextFile.h"
#include "tests/support/NamedControls.h"
#include "tests/support/ProgramHome.h"
#include "ui/common/OutlineModel.h"
#include "ui/common/QtText.h"

using namespace mirview;
using test::menuItem;
using test::toolbarButton;

// Each test puts the settings, room list or logs it needs into the program's directory, starts a
// window on them, and reads the result back through the window's parts and its named child
// widgets. The files have to be in place before start(), because startUp() is the step whose
// effects are checked. A shared scripted prompter answers the questions and records them, so tests
// can set answers after the window exists and look at what was asked. The directory is renewed
// before each test, so the tests do not depend on their order.
class MainWindowTest : public QObject, test::ProgramHome {
    Q_OBJECT

    std::unique_ptr<MainWindow> start() {
        // The caller owns the window, so it is destroyed when the test function ends, before the
        // next init() renews the directory.
        auto form = std::make_unique<MainWindow>(prompter);
        form->startUp();
        return form;
    }
    QStringList topLevelTexts(MainWindow& form) {
        QStringList texts;
        OutlineModel* model = form.parts().model;
        // Texts come from the model's display role, one entry per row, so a node without text
        // still counts as an empty string.
        for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, 0).data().toString();
        return texts;
    }

private slots:
    // Qt Test runs init() before each test function and again before each data row, so every row
    // starts from a fresh home.
    void init() { renewProgramHome(); }

    void startsWithNoSettingsAsANewUserSeesIt() {
        // The room list exists but is empty: without the file, the status bar would name it and
        // the check for an empty file label below would fail.
        writeFileAtomic(dir->file("RoomList.TXT"), "");
        auto form = start();
        QCOMPARE(form->windowTitle(), QStringLiteral("ミルカログビュワー"));
        // The mail node is there even with no rooms, and with no CallSign set its text carries
        // JA1+++ in place of a callsign.
        QCOMPARE(topLevelTexts(*form), QStringList{QStringLiteral("    [MAIL]    : JA1+++局宛のメールが届きます.")});
        // The window is never shown here, so isVisible() would be false in any case. isVisibleTo()
        // tells whether the toolbar itself is hidden.
        QVERIFY(!form->parts().toolbar->isVisibleTo(form.get()));
        QVERIFY(!menuItem(*form, "toolb")->isChecked());
        QCOMPARE(form->fontName(), QStringLiteral("SYSTEM"));
        QCOMPARE(form->fontSize(), 10);
        QCOMPARE(form->parts().stateLabel->text(), QStringLiteral("待機中"));
        QCOMPARE(form->parts().fileLabel->text(), QString());
        QVERIFY(form->parts().viewer->isReadOnly());
    }

    void everyMenuItemHasItsCaptionShortCutAndState_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("enabled");
        struct Row {
            const char *name, *caption, *shortcut;
            bool enabled;
        } rows[] = {
            {"KUpLoad1", "ﾌｧｲﾙから読み込む(&U)", "", true},
            {"K4", "リストの初期化(&F)", "", true},
            {"KE1", "過去のログを消去(&E)", "", true},
            {"K1", "終了(&E)", "F12", true},
            {"CopyC1", "コピー(&C)", "", false},
            {"SelectAllA1", "全てを選択(&A)", "", false},
            {"KW1", "ﾒｰﾙ書き込み(&W)", "", true},
            {"K6", "メンバーリスト(&M)", "", true},
            {"KO1", "アップロードファイルの編集(&O)", "", true},
            {"KR1", "ルームに書き込む(&R)", "", true},
            {"K5", "最新未読の読み出し(&N)", "", true},
            {"K2", "設定メニュー(&S)", "", true},
            {"KF1", "フォント(&F)", "", true},
            {"toolb", "ツールバー", "", true},
            {"KU1", "ミルカログビュワーの使い方(&U)", "", true},
            {"Aboutthisapplication1", "ミルカログビュワーについて(&A)", "", true},
            {"K3", "返事を書く(&R)", "Ctrl+R", false},
            {"K7", "ﾙｰﾑにﾒｯｾｰｼﾞを書く(&W)", "Ctrl+W", true},
            {"K8", "メールを書く(&M)", "", true},
            {"KR2", "ﾌｧｲﾙから読み込む(&R)", "", true},
            {"KS1", "設定(&S)", "", true},
            {"KE2", "ｱｯﾌﾟﾛｰﾄﾞﾌｧｲﾙの編集(&E)", "", true},
        };
        // The object name doubles as the row name, so a failure names the menu item. The captions
        // are UTF-8 bytes and need fromUtf8 to compare as text.
        for (const Row& r : rows)
            QTest::newRow(r.name) << QString::fromUtf8(r.name) << QString::fromUtf8(r.caption)
                                  << QString::fromUtf8(r.shortcut) << r.enabled;
    }

    void everyMenuItemHasItsCaptionShortCutAndState() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(bool, enabled);
        auto form = start();
        QAction* item = menuItem(*form, name);
        // Ends the row with the item's name if it is not found, before the pointer is used.
        QVERIFY2(item, qPrintable(name));
        QCOMPARE(item->text(), caption);
        // Portable text does not change with the platform or language, so "Ctrl+R" compares equal
        // everywhere; an item without a short cut gives the empty string of its row.
        QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), shortcut);
        QCOMPARE(item->isEnabled(), enabled);
    }

    void menusStandInTheirOrder() {
        auto form = start();
        QStringList titles;
        for (QAction* menu : form->menuBar()->actions()) titles << menu->text();
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("機能(&A)"),
                              QStringLiteral("設定(&O)"), QStringLiteral("ﾍﾙﾌﾟ(&H)")}));
        QStringList popup;
        // Separators are left out, so only the order of the real items is fixed here. Object names
        // are enough, as the captions are checked by the table test.
        for (QAction* item : form->treeMenu()->actions())
            if (!item->isSeparator()) popup << item->objectName();
        QCOMPARE(popup, (QStringList{QStringLiteral("K3"), QStringLiteral("K7"), QStringLiteral("K8"),
                                     QStringLiteral("KR2"), QStringLiteral("KS1"), QStringLiteral("KE2")}));
    }

    void toolbarButtonsCarryCaptionsAndHints() {
        // The toolbar is hidden without this setting, and the positions below are measured on a
        // shown one.
        writeFileAtomic(dir->file("mirview.ini"), "[Data]\r\nToolBar=1\r\n");
        auto form = start();
        // The window must really be shown: the layout gives the buttons their final sizes and
        // positions only then.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const char* expected[][3] = {
            {"ExplorerButton1", "開く", "Fileを開く"},           {"ExplorerButton2", "メール", "メールを出す"},
            {"ExplorerButton3", "メンバー", "メンバー一覧"},     {"ExplorerButton4", "編集", "ｱｯﾌﾟﾌｧｲﾙ編集"},
            {"ExplorerButton5", "書き込み", "ルームに書き込む"}, {"ExplorerButton6", "設定", ""}};
        auto* toolbar = form->findChild<QToolBar*>(QStringLiteral("Panel5"));
        QVERIFY(toolbar);
        QVERIFY(!toolbar->isMovable());
        QVERIFY(!toolbar->isFloatable());
        QCOMPARE(toolbar->height(), 40);
        // QMainWindow would otherwise offer a context menu that can hide the toolbar; null means
        // there is none.
        QCOMPARE(form->createPopupMenu(), nullptr);
        // Side by side from the left edge, in this order, each 52 by 35 within the toolbar's height.
        int x = 0;
        for (const auto& e : expected) {
            QToolButton* button = toolbarButton(*form, e[0]);
            // With the toolbar as direct parent, the button's x and y count from the toolbar's own
            // corner.
            QCOMPARE(button->parentWidget(), toolbar);
            QCOMPARE(button->text(), QString::fromUtf8(e[1]));
            QCOMPARE(button->toolTip(), QString::fromUtf8(e[2]));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QCOMPARE(button->iconSize(), QSize(20, 20));
            QCOMPARE(button->size(), QSize(52, 35));
            QCOMPARE(button->x(), x);
            // bottom() is y + height - 1, so a 35 high button in the 40 high toolbar fits for y
            // from 0 to 5.
            QVERIFY(button->y() >= 0 && button->geometry().bottom() < toolbar->height());
            // The left edges expected are 0, 52, 104, 156, 208 and 260, so a gap or a swapped
            // button fails.
            x += 52;
        }
    }

    void treeTopLevelFollowsTheRoomListAndCallsign() {
        // Shift-JIS room lines, an empty line and a repeated line each give a node.
        writeFileAtomic(dir->file("roomlist.txt"),
                        "  1. SALON    : \xd5\xb0\xbd\xde\xb0\r\n\r\n  8. QA\r\n  8. QA\r\n");
        // The font name is 40 characters long on purpose, to reach the cut at 31 that is checked
        // below.
        writeFileAtomic(dir->file("mirview.ini"), "[Data]\r\nCallSign=JR1ABC\r\nToolBar=1\r\n[Font]\r\nName=" +
                                                      std::string(40, 'F') + "\r\nSize=14\r\n");
        auto form = start();
        // Four room lines give four nodes after the mail node. The empty line keeps its place as
        // an empty text, the two QA lines are not merged, and leading spaces stay.
        QCOMPARE(topLevelTexts(*form), (QStringList{QStringLiteral("    [MAIL]    : JR1ABC局宛のメールが届きます."),
                                                    QStringLiteral("  1. SALON    : ﾕｰｽﾞｰ"), QString(),
                                                    QStringLiteral("  8. QA"), QStringLiteral("  8. QA")}));
        QVERIFY(form->parts().toolbar->isVisibleTo(form.get()));
        QVERIFY(menuItem(*form, "toolb")->isChecked());
        QCOMPARE(form->fontName(), QString(31, u'F'));
        QCOMPARE(form->fontSize(), 14);
    }

    void missingRoomListIsSaidInTheStatusBar() {
        auto form = start();
        // Only the mail node is left; startup goes on without the room list.
        QCOMPARE(topLevelTexts(*form).size(), 1);
        QVERIFY(form->parts().fileLabel->text().contains(QStringLiteral("RoomList.TXT")));
    }

    void membersAreLoadedAtStart() {
        writeFileAtomic(dir->file("Member.txt"), "JR1ABC\r\nJH1XYZ\r\n");
        auto form = start();
        // Line ends are stripped, and the final CRLF adds no empty member.
        QCOMPARE(form->state().members, (Lines{"JR1ABC", "JH1XYZ"}));
    }

    // The texts under each top-level node, in tree order.
    std::vector<QStringList> childTexts(MainWindow& form) {
        OutlineModel* model = form.parts().model;
        std::vector<QStringList> children;
        for (int row = 0; row < model->rowCount(); ++row) {
            // The parent index goes to both rowCount() and index(); without it the top-level rows
            // would be read again. A node without children adds an empty list, so list positions
            // match top-level rows: 0 is mail, 1 the first room.
            const QModelIndex parent = model->index(row, 0);
            QStringList texts;
            for (int child = 0; child < model->rowCount(parent); ++child)
                texts << model->index(child, 0, parent).data().toString();
            children.push_back(texts);
        }
        return children;
    }

    void mailOfAKeptCallIsThereAfterARestart_data() {
        QTest::addColumn<QString>("loadCalls");
        QTest::addColumn<bool>("read");
        QTest::newRow("LoadCalls missing: on") << QString() << true;
        QTest::newRow("LoadCalls=1") << QStringLiteral("LoadCalls=1\r\n") << true;
        QTest::newRow("LoadCalls=0") << QStringLiteral("LoadCalls=0\r\n") << false;
    }

    void mailOfAKeptCallIsThereAfterARestart() {
        QFETCH(QString, loadCalls);
        QFETCH(bool, read);
        // Builds one log article: header, body line, dashed end line. The token in the brackets
        // decides the node: "SALON" files under that room, the user's own callsign JA1ABC under
        // mail.
        const auto article = [](const Bytes& token, const Bytes& number, const Bytes& title) {
            return "[" + token + " " + number + "] QQ1ABC 97/11/20 21:05:33   2 " + title + "\r\nok\r\n-----\r\n";
        };
        writeFileAtomic(dir->file("MIRVIEW.INI"),
                        "[Data]\r\nCallSign=JA1ABC\r\nSaveToFile=1\r\nLoadPastLog=1\r\n" + loadCalls.toStdString());
        writeFileAtomic(dir->file("RoomList.TXT"), "  1. SALON    : room\r\n");
        // The call was made with SaveToFile on: its room article is in the archive too.
        const Bytes archive = article("SALON", "0007", "archived");
        writeFileAtomic(dir->file("Past$$$.Log"), archive);
        std::filesystem::create_directory(dir->file("Calls"));
        // This capture repeats the archived SALON 0007, which must appear once, and adds a mail.
        // The connect line and the closing prompt lie outside any article and must give no node.
        writeFileAtomic(dir->file("Calls/20261219-203000.log"),
                        "*** CONNECTED to QQ0RBS\r\n" + article("SALON", "0007", "archived") +
                            article("JA1ABC", "0001", "for you") + "SALON>\r\n");
        // SALON 0008 is in this capture alone, so it shows whether the kept calls were read.
        writeFileAtomic(dir->file("Calls/20261220-081500.log"), article("SALON", "0008", "this morning"));

        const std::vector<QStringList> withCalls = {
            {QStringLiteral("JA1ABC #0001/QQ1ABC  [for you ]")},
            {QStringLiteral("SALON #0007/QQ1ABC  [archived ]"), QStringLiteral("SALON #0008/QQ1ABC  [this morning ]")}};
        const std::vector<QStringList> archiveOnly = {{}, {QStringLiteral("SALON #0007/QQ1ABC  [archived ]")}};
        // The second start works on whatever the first one left on disk, so articles written back
        // or doubled by loading would show up.
        for (int run = 0; run < 2; ++run) {
            auto form = start();
            QCOMPARE(childTexts(*form), read ? withCalls : archiveOnly);
            // Told when it came; nothing to tell at start.
            QVERIFY(!prompter.texts(QStringLiteral("message")).contains(QStringLiteral("You have a New Mail!!")));
            QCOMPARE(form->parts().stateLabel->text(), QStringLiteral("待機中"));
        }
        // Never written to the archive; the kept captures stay.
        QCOMPARE(readFileBytes(dir->file("Past$$$.Log")), std::optional<Bytes>(archive));
        QVERIFY(readFileBytes(dir->file("Calls/20261219-203000.log")));
    }

    void closeQuestionCancelKeepsRunningOkEnds() {
        auto form = start();
        form->show();
        // Scripts a refusal for the question that the menu item raises.
        prompter.answers = {false};
        menuItem(*form, "K1")->trigger();
        QVERIFY(form->isVisible());
        QCOMPARE(prompter.asked.back().caption, QStringLiteral("MView1.00"));
        QCOMPARE(prompter.asked.back().text, QStringLiteral("終了してよろしいですか？"));
        prompter.answers = {true};
        // close() asks again and so needs its own answer; it returns true only when the window
        // accepted the close.
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
    }

    void aboutBoxKeepsItsScrollBetweenOpenings() {
        auto form = start();
        int firstOffset = -1;
        // Stands in for running the dialog. It shows the box for 200 ms so the marquee can move,
        // notes the offset, then hides the box without destroying it.
        prompter.dialogs.push_back([&](QDialog& box) {
            box.show();
            QTest::qWait(200);
            firstOffset = box.findChild<QWidget*>(QStringLiteral("Marquee1"))->property("offset").toInt();
            box.findChild<QLabel*>(QStringLiteral("Label1"))->text();
            box.hide();
            return int(QDialog::Accepted);
        });
        menuItem(*form, "Aboutthisapplication1")->trigger();
        QCOMPARE(prompter.asked.back().text, QStringLiteral("About..."));
        // The box is hidden during this wait, yet the offset must pass the one noted: the marquee
        // goes on from where it was and does not start over.
        QTest::qWait(200);
        QDialog* box = form->findChild<QDialog*>(QStringLiteral("AboutBox"));
        QVERIFY(box);
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("AppVersion 1.00"));
        auto* marquee = box->findChild<QWidget*>(QStringLiteral("Marquee1"));
        QVERIFY(marquee->property("running").toBool());
        QVERIFY(marquee->property("offset").toInt() > firstOffset);
    }

    void helpShowsTheBundledManual() {
        auto form = start();
        menuItem(*form, "KU1")->trigger();
        // The help text is looked up below the main window once the trigger has returned; no
        // dialog handler is scripted for it.
        auto* text = form->findChild<QPlainTextEdit*>(QStringLiteral("HelpText"));
        QVERIFY(text);
        // Looks for one phrase, the caption of menu item K5 without its short cut mark, so the
        // rest of the manual can be reworded freely.
        QVERIFY(text->toPlainText().contains(QStringLiteral("最新未読の読み出し")));
    }
};

// Supplies a main() that creates the QApplication widgets need, then runs the private slots as
// tests, with each _data slot feeding the test of the same name.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
