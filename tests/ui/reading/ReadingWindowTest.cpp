// The main window reading captures, showing articles, copying, the font, the toolbar, the
// splitter, and clearing the list and the archive, driven as a user drives it.

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <cstdio>
#include <filesystem>

#include "app/MainWindow.h"
#include "core/capture/CaptureReader.h"
#include "core/settings/ProfileFile.h"
#include "core/settings/SideFiles.h"
#include "core/text/TextFile.h"
#include "tests/support/NamedControls.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"
#include "ui/common/OutlineModel.h"
#include "ui/common/QtText.h"
#include "ui/reading/ArticleBrowser.h"
#include "ui/reading/LogLoader.h"

using namespace mirview;
using test::menuItem;

namespace {

// Shift-JIS bytes, one room to a line, as the program reads them from RoomList.TXT. In the tree
// the mail line takes row 0, so SALON is row 1 and INFO row 2. The tags in INFO's description are
// there to be shown as plain characters.
const Bytes kRooms =
    "  1. SALON    : \x83\x86\x81\x5b\x83\x55\x81\x5b\x82\xcc\x83\x8b\x81\x5b\x83\x80\r\n"  // ユーザーのルーム
    "  2. INFO     : <i>notices</i>\r\n";

// A header in the board's columns: "[" token " " number "]" " " author, 18 columns not read,
// the size in four columns, " ", the title. The size is the body's, terminator not counted.
Bytes headerLine(const Bytes& token, int number, const Bytes& author, const Bytes& title, const Lines& body) {
    // The loop stops one line early to leave out the terminator, and counts bytes without line
    // ends. For kFirstBody that is 5 for "Hello" and 10 for five double-byte characters, so 15,
    // printed as "  15". The test i + 1 < size() also gives 0 for an empty body, where size() - 1
    // would wrap round.
    std::size_t size = 0;
    for (std::size_t i = 0; i + 1 < body.size(); ++i) size += body[i].size();
    char fields[32];
    std::snprintf(fields, sizeof fields, "%04d", number);
    // Author and date stand side by side without a space, so the columns come out right only for a
    // call sign of six characters, as all those used here are. The first use of `fields` is copied
    // into `header` before the buffer is filled again with the size.
    Bytes header = "[" + token + " " + fields + "] " + author + "26/12/20 09:00:00 ";
    std::snprintf(fields, sizeof fields, "%4zu", size);
    return header + fields + " " + title;
}

// Articles are strung together with plain +, so this relies on joinLinesCrLf ending the last line
// of the body as well; otherwise the next header would not start a line of its own.
Bytes article(const Bytes& token, int number, const Bytes& author, const Bytes& title, const Lines& body) {
    return headerLine(token, number, author, title, body) + "\r\n" + joinLinesCrLf(body);
}

// What the archive keeps of an article: the header as examined, the body without its
// terminator, the end line and an empty line.
Bytes archived(const Bytes& token, int number, const Bytes& author, const Bytes& title, const Lines& body) {
    // The added space is part of what the program makes of a header. It turns up again in the
    // tree, where the title "notice" reads "[notice ]".
    Lines lines{headerLine(token, number, author, title, body) + " "};
    // The terminator is dropped by position, whatever it says, so `body` must hold at least one
    // line. A body ending in "-----" and one ending in the long end line are both archived with
    // the long one.
    lines.insert(lines.end(), body.begin(), body.end() - 1);
    lines.push_back("----- End of Message -----");
    lines.push_back("");
    return joinLinesCrLf(lines);
}

const Lines kFirstBody = {"Hello", "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd", "-----"};  // こんにちは
// This body closes with the long end line and the others with the short "-----", so a reading of
// the standard capture has to accept both.
const Lines kMarkupBody = {"<img src=x>", "<b>bold</b> & more", "----- End of Message -----"};
// \x83 opens a double-byte character that the end of the line cuts off, and \xff\xfe is no
// Shift-JIS text at all. The display has to cope with both while the stored bytes stay as they
// are.
const Lines kBrokenBody = {"bad \x83", "\xff\xfe", "-----"};

// Five articles: two for SALON, one for INFO and two mails to JA1ABC, the call sign that
// writeSettings() stores. The lines before and after them file nothing. Many counts below rest on
// this: a full reading gives an articleCount() of 6, because the count is 1 with an empty list.
Bytes capture() {
    return "*** CONNECTED to QQ0RBS\r\n" + article("SALON", 121, "QQ1ABC", "Meeting on Sunday", kFirstBody) +
           article("SALON", 122, "JH1XYZ", "<b>x</b>", kMarkupBody) +
           article("INFO", 45, "qq1abc", "notice", kBrokenBody) +
           article("JA1ABC", 3, "JR1ABC", "mail one", {"hi", "-----"}) +
           article("JA1ABC", 4, "JR1ABC", "mail two", {"again", "-----"}) + "SALON>B\r\n";
}

// Builds what QPlainTextEdit::toPlainText() returns for these lines: decoded text with a single \n
// between lines and none after the last.
QString joined(const Lines& lines) {
    QStringList texts;
    for (const Bytes& line : lines) texts << toQt(line);
    return texts.join(u'\n');
}

}  // namespace

// Each test gets a fresh directory, prompter and settings from init(), prepares files there, and
// opens the real window with start(). Commands run through the menu's actions, and their dialogs
// are answered by ScriptedPrompter, which also records every question in `asked`. An answer
// therefore has to be queued before the action is triggered. Checks then look at the tree, the
// viewer, the program's state and the files left on disk, so a test covers the whole way from the
// command to its result.
class ReadingWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir;
    // The window is given this object by reference and tests go on queueing answers in it after
    // start(), so it must outlive `form`.
    std::unique_ptr<test::ScriptedPrompter> prompter;
    std::unique_ptr<MainWindow> form;

    // Replaces the whole settings file. `extra` lands in the [Data] section, before [Dir], so it
    // has to consist of complete "Key=value\r\n" lines for that section. What concerns the
    // start-up must be written before start() is called.
    void writeSettings(const Bytes& extra = "") {
        writeFileAtomic(dir->file("MIRVIEW.INI"), "[Data]\r\nCallSign=JA1ABC\r\n" + extra +
                                                      "[Dir]\r\nLogPath=" + dir->path() +
                                                      "logs/\r\nLogName=rbbs\r\nTmpDir=" + dir->path() + "work/\r\n");
    }
    MainWindow& start() {
        // The new window is built before the assignment destroys an old one. A test that starts a
        // second time resets `form` first, so that two windows never live on the same files.
        form = std::make_unique<MainWindow>(*prompter);
        form->startUp();
        return *form;
    }
    // This and the accessors below go through `form`, so they may be used only after start().
    MainWindowParts& parts() { return form->parts(); }
    OutlineModel& model() { return *form->parts().model; }
    QTreeView& treeView() { return *form->parts().tree; }
    QPlainTextEdit& view() { return *form->parts().viewer; }
    bool enabled(const char* name) { return menuItem(*form, name)->isEnabled(); }
    // Without an argument the parent is the invalid index, which stands for the root, so the
    // result is the top level: the mail line and the rooms.
    QStringList texts(const QModelIndex& parent = {}) {
        QStringList result;
        for (int row = 0; row < model().rowCount(parent); ++row)
            result << model().index(row, 0, parent).data().toString();
        return result;
    }
    // node(0) is the mail line, node(1) the first room and node(1, 1) that room's second article.
    // The index is looked up at each call and not kept, because a reading or a clear fills the
    // tree anew and would leave an old one stale.
    QModelIndex node(int room, int article = -1) {
        QModelIndex top = model().index(room, 0);
        return article < 0 ? top : model().index(article, 0, top);
    }
    // Reads a capture, the standard one unless told, through the read-from-file command.
    void readCapture(const Bytes& text = capture()) {
        // The same file is overwritten each time, but the list is not cleared: a second call adds
        // its articles to those already filed.
        writeFileAtomic(dir->file("logs/capture.log"), text);
        prompter->files.push_back(QString::fromStdString(dir->file("logs/capture.log")));
        menuItem(*form, "KUpLoad1")->trigger();
    }
    void click(const QModelIndex& index) {
        // QTreeView opens the collapsed parents of the item it scrolls to. Without this, an
        // article in a closed room has an empty visualRect and the click would miss it.
        treeView().scrollTo(index);
        QTest::mouseClick(treeView().viewport(), Qt::LeftButton, {}, treeView().visualRect(index).center());
    }
    // A real double click: press and release, then the double click and its release.
    void doubleClick(const QModelIndex& index) {
        treeView().scrollTo(index);
        // The place is worked out once and used for all the events, as with a pointer that stays
        // still, even if the first click changes the tree.
        const QPoint at = treeView().visualRect(index).center();
        QTest::mouseClick(treeView().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(treeView().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(treeView().viewport(), Qt::LeftButton, {}, at);
    }
    void showWindow() {
        form->show();
        // When QVERIFY fails it leaves only this helper. The test is marked as failed, but the
        // calling function carries on.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // The pointer on the bar between tree and viewer, `y` pixels from the top of the window's
    // client area, with the buttons `held`.
    void pointOnSplitterBar(QEvent::Type type, int y, Qt::MouseButton button, Qt::MouseButtons held) {
        auto* bar = test::namedChild<QWidget>(*form, QStringLiteral("Panel4"));
        const QPoint inWindow(5, y);
        // The point is given in window coordinates and mapped to the bar anew for each event,
        // because the bar itself moves during a drag and a fixed point inside it would move along.
        // sendEvent delivers at once, so the new layout can be checked right after.
        QMouseEvent event(type, QPointF(bar->mapFrom(form.get(), inWindow)), QPointF(form->mapToGlobal(inWindow)),
                          button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
    }
    void dragSplitterBar(int fromY, int toY) {
        // In a press and a release `button` names the button that changed, while a move has none.
        // `held` is the state after the event, hence NoButton in the release.
        pointOnSplitterBar(QEvent::MouseButtonPress, fromY, Qt::LeftButton, Qt::LeftButton);
        pointOnSplitterBar(QEvent::MouseMove, toY, Qt::NoButton, Qt::LeftButton);
        pointOnSplitterBar(QEvent::MouseButtonRelease, toY, Qt::LeftButton, Qt::NoButton);
    }

private slots:
    // Qt Test runs this before every test function and before every row of a data-driven one. The
    // environment variable points the program at the temporary directory, so it has to be set
    // before a window starts.
    void init() {
        dir = std::make_unique<test::TempDir>();
        std::filesystem::create_directories(dir->file("logs"));
        std::filesystem::create_directories(dir->file("work"));
        qputenv("MIRVIEW_HOME", QByteArray::fromStdString(dir->path()));
        prompter = std::make_unique<test::ScriptedPrompter>();
        writeFileAtomic(dir->file("RoomList.TXT"), kRooms);
        writeSettings();
    }
    void cleanup() {
        // The window goes first, since it uses the prompter and the files, and the directory goes
        // last.
        form.reset();
        prompter.reset();
        dir.reset();
    }

    void aChosenCaptureIsFiledUnderItsRoomsAndMail() {
        start();
        QAbstractItemModelTester tester(&model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Opened beforehand, so that finding it closed after the reading shows that the reading
        // collapsed the tree.
        treeView().expand(node(1));
        QStringList statusWhileReading;
        // onFiled is called once for each article filed, so the label is sampled five times in the
        // middle of the reading. After the reading it must be back at the waiting text.
        form->logLoader().reader().onFiled = [&](NodeId) { statusWhileReading << parts().stateLabel->text(); };
        readCapture();

        QCOMPARE(prompter->lastFileChoice.filter, QStringLiteral("LogFile|*.log|ALL|*.*"));
        QCOMPARE(prompter->lastFileChoice.initialDir, QString::fromStdString(dir->file("logs/")));
        QCOMPARE(statusWhileReading, QStringList(5, QStringLiteral("読込中")));
        QCOMPARE(parts().stateLabel->text(), QStringLiteral("待機中"));
        // A tree line is made from the header: token, the number with its four digits, author and
        // title. Mail goes under row 0 and is told by its token, which is the user's own call sign
        // instead of a room name.
        QCOMPARE(texts(node(0)), (QStringList{QStringLiteral("JA1ABC #0003/JR1ABC  [mail one ]"),
                                              QStringLiteral("JA1ABC #0004/JR1ABC  [mail two ]")}));
        QCOMPARE(texts(node(1)), (QStringList{QStringLiteral("SALON #0121/QQ1ABC  [Meeting on Sunday ]"),
                                              QStringLiteral("SALON #0122/JH1XYZ  [<b>x</b> ]")}));
        QCOMPARE(texts(node(2)), QStringList{QStringLiteral("INFO #0045/qq1abc  [notice ]")});
        // Five articles and the one that the count starts from.
        QCOMPARE(form->state().articleCount(), 6);
        QVERIFY(!treeView().isExpanded(node(1)));  // the whole tree is collapsed
        // Two mails, one message.
        QCOMPARE(prompter->texts(QStringLiteral("message")), QStringList{QStringLiteral("You have a New Mail!!")});
        QCOMPARE(prompter->asked.back().caption, QStringLiteral("ミルカログビュワー"));
        // Authors are listed once, in the order they are first met. The "qq1abc" of the INFO
        // article adds no line, so case does not count, and JR1ABC with two mails stands there
        // once.
        QCOMPARE(readFileBytes(dir->file("Member.txt")), std::optional<Bytes>("QQ1ABC\r\nJH1XYZ\r\nJR1ABC\r\n"));
        QVERIFY(!existsNoCase(dir->file("Past$$$.Log")));  // SaveToFile is off

        // The read-from-file command asks for a file every time, also through the tree's menu.
        prompter->files.push_back(std::nullopt);
        menuItem(*form, "KR2")->trigger();
        QCOMPARE(prompter->texts(QStringLiteral("file")).size(), 2);
        QCOMPARE(form->state().articleCount(), 6);
    }

    void savingArchivesTheRoomArticlesOfTheReading() {
        start();
        // Switched on in the running program, so this tests the reading command and not how the
        // setting is loaded.
        form->state().saveToFile = true;
        readCapture();
        // The room articles alone, mail never.
        QCOMPARE(readFileBytes(dir->file("Past$$$.Log")),
                 std::optional<Bytes>(archived("SALON", 121, "QQ1ABC", "Meeting on Sunday", kFirstBody) +
                                      archived("SALON", 122, "JH1XYZ", "<b>x</b>", kMarkupBody) +
                                      archived("INFO", 45, "qq1abc", "notice", kBrokenBody)));
    }

    // A std::nullopt queued for the file dialog plays the part of Cancel. Afterwards `asked` holds
    // that one dialog and nothing else, so neither an error nor a message followed.
    void cancellingTheFileDialogReadsNothing() {
        start();
        prompter->files.push_back(std::nullopt);
        menuItem(*form, "KUpLoad1")->trigger();
        QCOMPARE(form->state().articleCount(), 1);
        QVERIFY(!existsNoCase(dir->file("Member.txt")));
        QCOMPARE(parts().stateLabel->text(), QStringLiteral("待機中"));
        QCOMPARE(prompter->asked.size(), std::size_t(1));
    }

    void aFileThatCannotBeOpenedIsReportedByName() {
        start();
        // The name is never created on disk, so the dialog hands over a file that cannot be
        // opened. The status label has to return to waiting on this path too.
        prompter->files.push_back(QString::fromStdString(dir->file("logs/gone.log")));
        menuItem(*form, "KUpLoad1")->trigger();
        QCOMPARE(prompter->texts(QStringLiteral("error")).size(), 1);
        QVERIFY(prompter->texts(QStringLiteral("error")).front().contains(QStringLiteral("gone.log")));
        QCOMPARE(form->state().articleCount(), 1);
        QCOMPARE(parts().stateLabel->text(), QStringLiteral("待機中"));
    }

    // This mode asks for no file: it looks for log.$$$ in the directory that TmpDir names. A
    // missing file is an error here, unlike in the start-up reading and the past-log mode.
    void theCallCaptureIsReadFromTheWorkDirectory() {
        start();
        form->logLoader().readLog(LoadMode::CallCapture);
        QCOMPARE(prompter->texts(QStringLiteral("error")).size(), 1);
        QVERIFY(prompter->texts(QStringLiteral("error")).front().contains(QStringLiteral("log.$$$")));

        // Written in capitals although the error names it in small letters, so the file must be
        // found regardless of case. The error count staying at 1 shows that the second attempt
        // raised none.
        writeFileAtomic(dir->file("work/LOG.$$$"), capture());
        form->logLoader().readLog(LoadMode::CallCapture);
        QCOMPARE(form->state().articleCount(), 6);
        QCOMPARE(prompter->texts(QStringLiteral("error")).size(), 1);
        QCOMPARE(prompter->texts(QStringLiteral("message")), QStringList{QStringLiteral("You have a New Mail!!")});
    }

    void todaysLogIsReadAtStartWhenAsked() {
        // SaveToFile is on although no archive is expected; with it off, the missing archive at
        // the end would prove nothing. The log must exist before start(), because it is read
        // during the start-up.
        writeSettings("LoadLog=1\r\nSaveToFile=1\r\n");
        // The name is matched without regard to case.
        writeFileAtomic(dir->file("logs/RBBS" + todayStamp() + ".LOG"), capture());
        start();
        QCOMPARE(form->state().articleCount(), 6);
        QCOMPARE(prompter->texts(QStringLiteral("message")), QStringList{QStringLiteral("You have a New Mail!!")});
        QCOMPARE(parts().fileLabel->text(), QString());
        QVERIFY(!existsNoCase(dir->file("Past$$$.Log")));  // the start-up reading never archives
    }

    void todaysLogMissingOrHeldIsNoError() {
        writeSettings("LoadLog=1\r\n");
        start();
        QCOMPARE(parts().fileLabel->text(), QStringLiteral("[Cannot open LOG File.]  "));
        QCOMPARE(parts().stateLabel->text(), QStringLiteral("待機中"));
        QVERIFY(!existsNoCase(dir->file("Member.txt")));

        // A log that is there but cannot be read: nothing is filed, nothing is said, the
        // reading still ends with the member list.
        form.reset();
        // A directory with the log's name is found when the file is looked for, yet cannot be read
        // as a file.
        std::filesystem::create_directories(dir->file("logs/rbbs" + todayStamp() + ".log"));
        start();
        QCOMPARE(form->state().articleCount(), 1);
        // The prompter is shared by both starts, so the empty list covers the missing log as well:
        // it was told in the file label alone.
        QVERIFY(prompter->asked.empty());
        QCOMPARE(parts().fileLabel->text(), QString());
        QVERIFY(existsNoCase(dir->file("Member.txt")));
    }

    void thePastLogIsReadBackWhenPresent() {
        start();
        // No archive yet: the mode returns without an error, and without writing the member list
        // that a completed reading leaves.
        form->logLoader().readLog(LoadMode::PastLog);
        QCOMPARE(form->state().articleCount(), 1);
        QVERIFY(!existsNoCase(dir->file("Member.txt")));

        // The body is given as the archive holds it, with the end line followed by an empty line.
        // headerLine() leaves out only the last entry, here the empty one, so the size is 4 + 26 =
        // 30.
        writeFileAtomic(dir->file("PAST$$$.LOG"),
                        article("SALON", 9, "QQ1ABC", "old", {"kept", "----- End of Message -----", ""}));
        form->logLoader().readLog(LoadMode::PastLog);
        QCOMPARE(texts(node(1)), QStringList{QStringLiteral("SALON #0009/QQ1ABC  [old ]")});
        // Slot 1 is the first article. Its stored text keeps the end line but not the empty line
        // that separates articles in the archive.
        QCOMPARE(form->state().articles.text(1).lines(), (Lines{"kept", "----- End of Message -----"}));
    }

    void aMemberFileThatCannotBeWrittenEndsTheReading() {
        // A directory in the file's place makes every attempt to write the member list fail.
        std::filesystem::create_directories(dir->file("Member.txt"));
        start();
        form->state().members = {"QQ1ABC"};  // the first author is known, the second is new
        readCapture();
        QCOMPARE(prompter->texts(QStringLiteral("error")).size(), 1);
        QVERIFY(prompter->texts(QStringLiteral("error")).front().contains(QStringLiteral("Member.txt")));
        // QQ1ABC is known, so its article needs no write and is filed: 1 + 1 = 2. JH1XYZ is new,
        // the write fails, and the reading stops before that article reaches the tree.
        QCOMPARE(form->state().articleCount(), 2);  // the article before stays filed
        QCOMPARE(texts(node(1)).size(), 1);
        QCOMPARE(parts().stateLabel->text(), QStringLiteral("待機中"));
    }

    void aMailFiledBeforeAWriteErrorIsStillTold() {
        std::filesystem::create_directories(dir->file("Member.txt"));
        start();
        form->state().members = {"JR1ABC"};
        // The mail's author is known; the room article's is new, and cannot be written.
        readCapture(article("JA1ABC", 3, "JR1ABC", "mail one", {"hi", "-----"}) +
                    article("SALON", 121, "QQ1ABC", "Meeting", kFirstBody));
        QCOMPARE(prompter->texts(QStringLiteral("error")).size(), 1);
        QCOMPARE(texts(node(0)), QStringList{QStringLiteral("JA1ABC #0003/JR1ABC  [mail one ]")});
        QCOMPARE(prompter->texts(QStringLiteral("message")), QStringList{QStringLiteral("You have a New Mail!!")});

        // A mail header met, but the error came before the mail was filed: nothing to tell.
        prompter->asked.clear();
        // Now the room article's author is the known one and the mail's JR2ABC is new. The write
        // fails at the mail itself, so it is never filed.
        form->state().members = {"QQ1ABC"};
        readCapture(article("SALON", 122, "QQ1ABC", "Meeting", kFirstBody) +
                    article("JA1ABC", 4, "JR2ABC", "mail two", {"hi", "-----"}));
        QCOMPARE(prompter->texts(QStringLiteral("error")).size(), 1);
        QCOMPARE(prompter->texts(QStringLiteral("message")), QStringList{});
    }

    // The archive's texts are read from it when shown. One the program erased still shows what
    // was read from it, until the list is cleared; one that grew shows as before; one cut short,
    // rewritten, replaced or removed by another program gives a message naming it, never text.
    void archiveTextsAreReadFromTheArchiveWhenShown_data() {
        // `change` picks the branch that alters the archive between the reading and the click;
        // `shown` says whether the text must still appear.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("shown");
        QTest::newRow("unchanged") << QStringLiteral("none") << true;
        QTest::newRow("erased by the program") << QStringLiteral("erased") << true;
        QTest::newRow("appended to") << QStringLiteral("grown") << true;
        QTest::newRow("cut short") << QStringLiteral("cut") << false;
        QTest::newRow("rewritten in place") << QStringLiteral("rewritten") << false;
        QTest::newRow("replaced") << QStringLiteral("replaced") << false;
        QTest::newRow("removed") << QStringLiteral("removed") << false;
    }
    void archiveTextsAreReadFromTheArchiveWhenShown() {
        QFETCH(QString, change);
        QFETCH(bool, shown);
        const Lines second = {"second", "\x82\xb1\x82\xf1", "----- End of Message -----"};
        // The second article is given with "-----", but archived() puts the long end line there.
        // That is why `second`, the text expected in the viewer, ends differently.
        const Bytes archive = archived("SALON", 9, "QQ1ABC", "old", kFirstBody) +
                              archived("SALON", 10, "QQ2ABC", "older", {"second", "\x82\xb1\x82\xf1", "-----"});
        const std::string path = dir->file("PAST$$$.LOG");
        writeFileAtomic(path, archive);
        start();
        form->logLoader().readLog(LoadMode::PastLog);
        QCOMPARE(form->state().articleCount(), 3);
        if (change == QStringLiteral("erased")) {
            // The erase command asks for confirmation, so the yes has to be waiting before it is
            // triggered.
            prompter->answers.push_back(true);
            menuItem(*form, "KE1")->trigger();
            QVERIFY(!existsNoCase(path));
        } else if (change == QStringLiteral("grown")) {
            appendToFile(path, archived("SALON", 11, "QQ3ABC", "new", kFirstBody));
        } else if (change == QStringLiteral("cut")) {
            // The last 40 bytes are the empty line (2), the end line (28), the double-byte line
            // (6) and the final 4 of "second\r\n". The file now ends in "seco", inside the text
            // about to be shown.
            std::filesystem::resize_file(path, archive.size() - 40);
        } else if (change == QStringLiteral("rewritten")) {
            Bytes other = archive;
            other[other.find("second")] = 'S';  // same size, same file
            // "r+b" writes over the existing file without emptying or replacing it, so size and
            // identity stay the same and only the contents differ.
            std::FILE* file = std::fopen(path.c_str(), "r+b");
            QVERIFY(file);
            QCOMPARE(std::fwrite(other.data(), 1, other.size(), file), other.size());
            std::fclose(file);
        } else if (change == QStringLiteral("replaced")) {
            writeFileAtomic(path, archive);  // the same bytes in another file
        } else if (change == QStringLiteral("removed")) {
            std::filesystem::remove(path);
        }
        // Only now is the text fetched, after the change, because the reading stored no text of
        // its own for archive articles.
        click(node(1, 1));
        if (shown) {
            QCOMPARE(view().toPlainText(), joined(second));
        } else {
            QVERIFY2(view().toPlainText().contains(fromPath(path)), qPrintable(view().toPlainText()));
            // Compared without case because the rewritten archive says "Second": neither the old
            // nor the altered text may appear.
            QVERIFY(!view().toPlainText().contains(QStringLiteral("second"), Qt::CaseInsensitive));
        }
        click(node(1, 0));
        if (shown) QCOMPARE(view().toPlainText(), joined(Lines{"Hello", kFirstBody[1], "----- End of Message -----"}));

        if (change == QStringLiteral("erased")) {
            // Gone for every later reading; the list cleared, its articles go with it.
            form->logLoader().readLog(LoadMode::PastLog);
            // With the archive gone this reading adds nothing, and it does not take away the two
            // articles already listed.
            QCOMPARE(form->state().articleCount(), 3);
            prompter->answers.push_back(true);
            menuItem(*form, "K4")->trigger();
            QCOMPARE(form->state().articleCount(), 1);
            QVERIFY(texts(node(1)).isEmpty());
        }
    }

    void clicksAndArrowKeysShowExactlyTheStoredLines() {
        start();
        readCapture();
        showWindow();
        // The reading left the tree collapsed. The arrow keys walk the visible rows, so both rooms
        // are opened to give the order SALON, its two articles, INFO, its one article.
        treeView().expand(node(1));
        treeView().expand(node(2));

        click(node(1, 0));
        QCOMPARE(view().toPlainText(), joined(kFirstBody));
        QVERIFY(enabled("K3"));
        QVERIFY(enabled("SelectAllA1"));
        QVERIFY(!enabled("CopyC1"));
        QCOMPARE(parts().stateLabel->text(), QStringLiteral("待機中"));
        QVERIFY(form->browser().displayReady());

        QTest::keyClick(&treeView(), Qt::Key_Down);
        // The rows are compared by the node behind them, and the text check that follows shows
        // that moving by key displays an article just as a click does.
        QCOMPARE(model().nodeAt(treeView().currentIndex()), model().nodeAt(node(1, 1)));
        QCOMPARE(view().toPlainText(), joined(kMarkupBody));

        // A room node keeps the article on view and takes the reply away.
        QTest::keyClick(&treeView(), Qt::Key_Down);
        QCOMPARE(model().nodeAt(treeView().currentIndex()), model().nodeAt(node(2)));
        QCOMPARE(view().toPlainText(), joined(kMarkupBody));
        QVERIFY(!enabled("K3"));

        // From the room node onto its first article.
        QTest::keyClick(&treeView(), Qt::Key_Down);
        QCOMPARE(view().toPlainText(), joined(kBrokenBody));
        QVERIFY(enabled("K3"));

        click(node(1));
        QVERIFY(!enabled("K3"));
        QCOMPARE(view().toPlainText(), joined(kBrokenBody));
        // Clicking the node that is already current shows it again.
        click(node(1, 0));
        // The second click leaves the current row as it is, so no change of the current index is
        // signalled. The emptied viewer fills again only if the click itself is handled.
        view().clear();
        click(node(1, 0));
        QCOMPARE(view().toPlainText(), joined(kFirstBody));
    }

    void markupAndBrokenShiftJisShowAsText() {
        start();
        readCapture();
        QCOMPARE(node(2).data().toString(), QStringLiteral("  2. INFO     : <i>notices</i>"));
        QCOMPARE(node(1, 1).data().toString(), QStringLiteral("SALON #0122/JH1XYZ  [<b>x</b> ]"));
        // Qt shows a tooltip as rich text when its string looks like markup, so a title offered as
        // a tooltip would have its tags interpreted. The model gives none.
        QVERIFY(!node(1, 1).data(Qt::ToolTipRole).isValid());

        treeView().setCurrentIndex(node(1, 1));
        QCOMPARE(view().toPlainText(), QStringLiteral("<img src=x>\n<b>bold</b> & more\n----- End of Message -----"));

        treeView().setCurrentIndex(node(2, 0));
        const QString shown = view().toPlainText();
        // The cut-off lead byte becomes one replacement character and must not swallow the line
        // break after it.
        QVERIFY(shown.startsWith(QStringLiteral("bad \uFFFD\n")));
        QVERIFY(shown.contains(u'\uFFFD'));
        // The replacement happens for display only; the stored lines are still the original bytes.
        QCOMPARE(form->state().nodeText(model().nodeAt(node(2, 0))).lines(), kBrokenBody);
    }

    void doubleClickRepliesToArticlesOnly() {
        start();
        readCapture();
        showWindow();
        int replies = 0;
        // The window's own answer to a reply is replaced by a counter, so no further window opens
        // and the calls can be counted.
        form->browser().reply = [&] { ++replies; };
        doubleClick(node(1));
        QCOMPARE(replies, 0);
        QVERIFY(treeView().isExpanded(node(1)));  // the tree's own answer to a double click
        doubleClick(node(1, 0));
        QCOMPARE(replies, 1);
        QCOMPARE(view().toPlainText(), joined(kFirstBody));
    }

    void copyFollowsTheSelectionInTheViewer() {
        start();
        readCapture();
        showWindow();
        treeView().setCurrentIndex(node(1, 0));
        QVERIFY(!enabled("CopyC1"));

        menuItem(*form, "SelectAllA1")->trigger();
        QVERIFY(enabled("CopyC1"));
        // Emptied first, so the text found there afterwards can only come from the copy command.
        QApplication::clipboard()->clear();
        menuItem(*form, "CopyC1")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), joined(kFirstBody));

        // An arrow key without Shift moves the cursor and drops the selection made by Select All.
        QTest::keyClick(&view(), Qt::Key_Right);
        QVERIFY(!enabled("CopyC1"));

        // A drag selects and enables copying; a plain click drops the selection again.
        QWidget* surface = view().viewport();
        // A cursor made from the document stands at its start, so the drag begins at the first
        // character, one pixel in, and runs 30 pixels along the first line.
        const QPoint from = view().cursorRect(QTextCursor(view().document())).center() + QPoint(1, 0);
        const QPoint to = from + QPoint(30, 0);
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        QTest::mouseMove(surface, to);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
        QVERIFY(view().textCursor().hasSelection());
        QVERIFY(enabled("CopyC1"));
        QTest::mouseClick(surface, Qt::LeftButton, {}, from + QPoint(10, 0));
        QVERIFY(!view().textCursor().hasSelection());
        QVERIFY(!enabled("CopyC1"));

        // A new display is a change of the text.
        menuItem(*form, "SelectAllA1")->trigger();
        treeView().setCurrentIndex(node(1, 1));
        QVERIFY(!enabled("CopyC1"));
    }

    void theFontDialogWritesNameAndSizeOnlyOnOk() {
        start();
        // The file is compared byte for byte, so Cancel may not even rewrite the same settings in
        // another form.
        const std::optional<Bytes> before = readFileBytes(dir->file("MIRVIEW.INI"));
        prompter->fonts.push_back(std::nullopt);
        menuItem(*form, "KF1")->trigger();
        QCOMPARE(readFileBytes(dir->file("MIRVIEW.INI")), before);
        QCOMPARE(form->fontSize(), 10);

        QFont chosen(QStringLiteral("DejaVu Sans Mono"));
        chosen.setPointSize(13);
        prompter->fonts.push_back(chosen);
        menuItem(*form, "KF1")->trigger();
        // Made once and used again after the next font is chosen, so its reads have to see the
        // file as it is then, not a copy from now.
        const ProfileFile settings(dir->file("MIRVIEW.INI"));
        QCOMPARE(settings.readString("Font", "Name", ""), Bytes("DejaVu Sans Mono"));
        QCOMPARE(settings.readInteger("Font", "Size", 0), 13);
        QCOMPARE(treeView().font().pointSize(), 13);
        QCOMPARE(view().font().pointSize(), 13);
        QCOMPARE(settings.readString("Data", "CallSign", ""), Bytes("JA1ABC"));  // the rest stays

        // Names are kept to 31 characters: of these 40, 31 are stored, and the running window uses
        // the same shortened name as the file.
        QFont longName(QString(40, u'F'));
        longName.setPointSize(9);
        prompter->fonts.push_back(longName);
        menuItem(*form, "KF1")->trigger();
        QCOMPARE(settings.readString("Font", "Name", ""), Bytes(31, 'F'));
        QCOMPARE(form->fontName(), QString(31, u'F'));
    }

    void aFontThatCannotBeStoredIsStillApplied() {
        start();
        // Swapped for a directory only after start(), so the settings were loaded normally and
        // just the writing fails. The error is told and the chosen size still reaches the viewer.
        std::filesystem::remove(dir->file("MIRVIEW.INI"));
        std::filesystem::create_directories(dir->file("MIRVIEW.INI"));
        QFont chosen(QStringLiteral("DejaVu Sans Mono"));
        chosen.setPointSize(15);
        prompter->fonts.push_back(chosen);
        menuItem(*form, "KF1")->trigger();
        QCOMPARE(prompter->texts(QStringLiteral("error")).size(), 1);
        QVERIFY(prompter->texts(QStringLiteral("error")).front().contains(QStringLiteral("MIRVIEW.INI")));
        QCOMPARE(view().font().pointSize(), 15);
    }

    void theToolbarToggledTwiceIsAsItWas() {
        writeSettings("ToolBar=1\r\n");
        start();
        showWindow();
        QAction* toolbarItem = menuItem(*form, "toolb");
        // The toolbar takes its height from the area below it, so the tree's top edge shows
        // whether the layout came back to exactly the same place.
        const int treeTop = parts().tree->mapTo(form.get(), QPoint(0, 0)).y();
        toolbarItem->trigger();
        QVERIFY(!parts().toolbar->isVisible());
        QVERIFY(!toolbarItem->isChecked());
        toolbarItem->trigger();
        QVERIFY(parts().toolbar->isVisible());
        QVERIFY(toolbarItem->isChecked());
        QCOMPARE(parts().tree->mapTo(form.get(), QPoint(0, 0)).y(), treeTop);
        // The file too must end on the value it began with.
        QCOMPARE(ProfileFile(dir->file("MIRVIEW.INI")).readString("Data", "ToolBar", ""), Bytes("1"));
    }

    void theSplitterBarResizesTheTreePanel() {
        start();
        showWindow();
        auto* treePanel = test::namedChild<QWidget>(*form, QStringLiteral("Panel1"));
        auto* bar = test::namedChild<QWidget>(*form, QStringLiteral("Panel4"));
        QCOMPARE(treePanel->height(), 81);
        // The bar is two pixels between the panels; Qt's handle reaches one pixel over either side
        // of it, to be easier to grab.
        auto* viewPanel = test::namedChild<QWidget>(*form, QStringLiteral("Panel2"));
        QCOMPARE(viewPanel->y() - (treePanel->y() + treePanel->height()), 2);
        QCOMPARE(bar->cursor().shape(), Qt::SplitVCursor);
        // The bar's top in the window, where the tree's panel ends.
        const int barTop = treePanel->mapTo(form.get(), QPoint(0, treePanel->height())).y();
        // A move with no button held must leave the panel alone. The point barTop + 1 lies inside
        // the two-pixel bar.
        pointOnSplitterBar(QEvent::MouseMove, barTop + 1, Qt::NoButton, Qt::NoButton);  // no drag yet
        QCOMPARE(treePanel->height(), 81);
        // The bar follows the pointer while the button is held, and stays where it is let go.
        pointOnSplitterBar(QEvent::MouseButtonPress, barTop + 1, Qt::LeftButton, Qt::LeftButton);
        // A move that stays on the pressed point may not shift the bar: the drag counts from where
        // it was grabbed, without a jump to the pointer.
        pointOnSplitterBar(QEvent::MouseMove, barTop + 1, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(treePanel->height(), 81);
        // 40 pixels below the grabbed point, so 81 + 40 = 121, while the gap between the panels
        // stays at two pixels.
        pointOnSplitterBar(QEvent::MouseMove, barTop + 41, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(treePanel->height(), 121);
        QCOMPARE(viewPanel->y() - (treePanel->y() + treePanel->height()), 2);
        // Moving back to 20 pixels below the grabbed point gives 81 + 20 = 101. The height follows
        // the distance from the press, and the moves do not add up.
        pointOnSplitterBar(QEvent::MouseMove, barTop + 21, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(treePanel->height(), 101);
        pointOnSplitterBar(QEvent::MouseButtonRelease, barTop + 21, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(treePanel->height(), 101);
        pointOnSplitterBar(QEvent::MouseMove, barTop + 60, Qt::NoButton, Qt::NoButton);
        QCOMPARE(treePanel->height(), 101);
        // A taller window gives the tree its share of what it gains.
        const int panels = treePanel->height() + viewPanel->height();
        form->resize(form->width(), form->height() + 50);
        // Tried repeatedly, since the new size may reach the panels only after events have been
        // processed.
        QTRY_COMPARE(treePanel->height() + viewPanel->height(), panels + 50);
        // The tree keeps its proportion of the height. If the two panels had 300 pixels together,
        // 101 of them the tree's, then 350 would give 101 * 350 / 300 = 117.8, rounded to 118.
        QCOMPARE(treePanel->height(), qRound(101.0 * (panels + 50) / panels));
    }

    // Dragged past either end of the window, the bar stops where the tree still shows one row
    // and the viewer one line, and stays inside the window.
    void theSplitterBarStaysInsideTheWindow() {
        start();
        showWindow();
        readCapture();
        // The viewer needs text of its own for the check that a line still fits.
        view().setPlainText(QStringLiteral("one line"));
        auto* bar = test::namedChild<QWidget>(*form, QStringLiteral("Panel4"));
        const int rowHeight = treeView().visualRect(node(0)).height();
        const int lineHeight = view().fontMetrics().lineSpacing();
        QVERIFY(rowHeight > 0);

        const int barTop = bar->mapTo(form.get(), QPoint(0, 0)).y();
        dragSplitterBar(barTop, form->height() + 500);
        const QRect barInWindow(bar->mapTo(form.get(), QPoint(0, 0)), bar->size());
        // The bar has to end above the status bar; being inside the window's frame alone would not
        // do. It is measured again after the drag because it has moved.
        QVERIFY2(barInWindow.bottom() < form->statusBar()->mapTo(form.get(), QPoint(0, 0)).y(),
                 qPrintable(QStringLiteral("bar at %1").arg(barInWindow.y())));
        QVERIFY(view().viewport()->height() >= lineHeight);
        QVERIFY(view().viewport()->isVisible());

        // The second drag starts from where the first one left the bar, or the press would miss
        // it.
        dragSplitterBar(bar->mapTo(form.get(), QPoint(0, 0)).y(), -500);
        QVERIFY(bar->mapTo(form.get(), QPoint(0, 0)).y() > treeView().mapTo(form.get(), QPoint(0, 0)).y());
        QVERIFY(treeView().viewport()->height() >= rowHeight);
        // The row in sight is the first one, so the small tree area has not scrolled away from its
        // top.
        QCOMPARE(treeView().indexAt(QPoint(treeView().viewport()->width() / 2, rowHeight / 2)), node(0));
    }

    void clearingTheListAsksFirstAndRebuildsTheTopLevel() {
        start();
        QAbstractItemModelTester tester(&model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        readCapture();
        treeView().setCurrentIndex(node(1, 0));
        // Kept to show that a refused clear changes nothing, although the files on disk are
        // altered in the meantime.
        const QStringList topBefore = texts();

        writeFileAtomic(dir->file("RoomList.TXT"),
                        kRooms + "  8. QA       : \x82\xc8\x82\xf1\x82\xc5\x82\xe0\r\n");  // なんでも
        writeSettings();
        // Both the room list and the call sign change on disk while the window is open. Neither
        // may show until the clear is confirmed, and then both must.
        ProfileFile(dir->file("MIRVIEW.INI")).writeString("Data", "CallSign", "JR1ZZZ");

        prompter->answers.push_back(false);
        menuItem(*form, "K4")->trigger();
        QCOMPARE(prompter->asked.back().caption, QStringLiteral("確認"));
        QCOMPARE(prompter->asked.back().text, QStringLiteral("リストの内容を全て消去します"));
        QCOMPARE(texts(), topBefore);
        QCOMPARE(form->state().articleCount(), 6);
        QCOMPARE(view().toPlainText(), joined(kFirstBody));

        prompter->answers.push_back(true);
        menuItem(*form, "K4")->trigger();
        QCOMPARE(texts(), (QStringList{QStringLiteral("    [MAIL]    : JR1ZZZ局宛のメールが届きます."),
                                       QStringLiteral("  1. SALON    : ユーザーのルーム"),
                                       QStringLiteral("  2. INFO     : <i>notices</i>"),
                                       QStringLiteral("  8. QA       : なんでも")}));
        for (int row = 0; row < 4; ++row) QCOMPARE(model().rowCount(node(row)), 0);
        // The empty list counts 1 while `articles` holds nothing. The room names number 3 since
        // the mail line is not one of them.
        QCOMPARE(form->state().articleCount(), 1);
        QCOMPARE(form->state().articles.size(), std::size_t(0));
        QCOMPARE(form->state().roomNames().size(), std::size_t(3));
        QCOMPARE(form->state().userCall, Bytes("JR1ZZZ"));
        QCOMPARE(view().toPlainText(), QString());
        QVERIFY(!enabled("CopyC1"));
        // Clearing drops the articles but not the members collected from them.
        QCOMPARE(readFileBytes(dir->file("Member.txt")), std::optional<Bytes>("QQ1ABC\r\nJH1XYZ\r\nJR1ABC\r\n"));

        // The next article takes slot 1 again.
        readCapture();
        QCOMPARE(form->state().outline.node(model().nodeAt(node(1, 0))).data, 1);
        // Three room articles and the starting 1. JA1ABC is now neither the user's call sign nor a
        // room, so those two are not filed.
        QCOMPARE(form->state().articleCount(), 4);  // the mail to JA1ABC is no mail any more
    }

    // The find bar's list follows the tree: a reading adds what it found, a clear empties it;
    // a match is marked where its characters stand in the viewer, double-byte characters before it.
    void theFindBarFollowsTheTreeAndMarksEachMatch() {
        start();
        readCapture();
        auto* field = test::namedChild<QLineEdit>(*form, "FindText");
        QAbstractItemModel* results = test::namedChild<QListView>(*form, "FindResults")->model();
        QAbstractItemModelTester tester(results, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto* count = test::namedChild<QLabel>(*form, "FindCount");
        // Gives each mark as "start:text", with the start counted in characters of the viewer's
        // document.
        auto marks = [&] {
            QStringList found;
            for (const QTextEdit::ExtraSelection& mark : view().extraSelections())
                found << QString::number(mark.cursor.selectionStart()) + u':' + mark.cursor.selectedText();
            return found;
        };
        menuItem(*form, "FindF1")->trigger();
        field->setText(QStringLiteral("hello"));
        // The match ignores case: "hello" finds "Hello". The first step goes to the first hit and
        // selects it in the tree.
        menuItem(*form, "FindNextN1")->trigger();
        QCOMPARE(results->rowCount(), 1);
        QCOMPARE(treeView().currentIndex(), node(1, 0));
        QCOMPARE(marks(), QStringList{"0:Hello"});

        // "こん hello アhello": the marks count characters, not bytes.
        const Lines body = {"\x82\xb1\x82\xf1 hello \x83\x41hello", "-----"};
        readCapture(article("INFO", 46, "QQ9ZZZ", "HELLO again", body));
        // The new article joins the list without a new search, and the earlier hit stays in front
        // of it.
        QCOMPARE(results->rowCount(), 2);
        QCOMPARE(results->index(1, 0).data().toString(), QStringLiteral("INFO #0046/QQ9ZZZ  [HELLO again ]"));
        // The reading filled the tree anew, which has no chosen article then: stepping starts over.
        QVERIFY(!test::namedChild<QListView>(*form, "FindResults")->currentIndex().isValid());
        menuItem(*form, "FindNextN1")->trigger();
        QCOMPARE(treeView().currentIndex(), node(1, 0));
        menuItem(*form, "FindNextN1")->trigger();
        QCOMPARE(view().toPlainText(), joined(body));
        // Two characters and a space stand before the first match, so it starts at 3; five
        // letters, a space and one character later the second starts at 10. Counted in bytes they
        // would be 5 and 13.
        QCOMPARE(marks(), (QStringList{"3:hello", "10:hello"}));
        // The numbers count articles in the result list, not matches: this is the second of two,
        // though three matches exist in all.
        QCOMPARE(count->text(), QStringLiteral("2 / 2 件"));
        // An article chosen in the tree while the bar is open is marked too.
        click(node(1, 0));
        QCOMPARE(marks(), QStringList{"0:Hello"});

        prompter->answers.push_back(true);
        menuItem(*form, "K4")->trigger();
        QCOMPARE(results->rowCount(), 0);
        QCOMPARE(count->text(), QStringLiteral("見つかりません"));
        // With an empty list, stepping either way must leave the viewer empty and must not reach
        // for an article that is gone.
        menuItem(*form, "FindNextN1")->trigger();
        menuItem(*form, "FindPreviousP1")->trigger();
        QCOMPARE(view().toPlainText(), QString());
        QVERIFY(marks().isEmpty());
    }

    void clearingWithAnUnreadableRoomListKeepsTheOldRooms() {
        start();
        readCapture();
        // The clear itself still goes through: the articles are dropped and the error names the
        // file, but the rooms loaded at the start stay in use.
        std::filesystem::remove(dir->file("RoomList.TXT"));
        prompter->answers.push_back(true);
        menuItem(*form, "K4")->trigger();
        QCOMPARE(form->state().roomNames(), splitLines(kRooms));
        // Row 0, the mail line, is skipped, as it does not come from the room list.
        QCOMPARE(texts().mid(1), (QStringList{QStringLiteral("  1. SALON    : ユーザーのルーム"),
                                              QStringLiteral("  2. INFO     : <i>notices</i>")}));
        QCOMPARE(form->state().articleCount(), 1);
        QCOMPARE(prompter->texts(QStringLiteral("error")).size(), 1);
        QVERIFY(prompter->texts(QStringLiteral("error")).front().contains(QStringLiteral("RoomList.TXT")));
    }

    void erasingThePastLogAsksOnlyWhenThereIsOne() {
        start();
        // With no archive there is nothing to confirm, so the command ends without a question.
        menuItem(*form, "KE1")->trigger();
        QVERIFY(prompter->asked.empty());

        writeFileAtomic(dir->file("past$$$.log"), "x\r\n");
        // A no leaves the file in place. The yes below removes it, and the check ignores case
        // because the file on disk is named in small letters.
        prompter->answers.push_back(false);
        menuItem(*form, "KE1")->trigger();
        QCOMPARE(prompter->asked.back().caption, QStringLiteral("過去のログを消去"));
        QCOMPARE(prompter->asked.back().text, QStringLiteral("消去してもよろしいですか？"));
        QVERIFY(std::filesystem::exists(dir->file("past$$$.log")));

        prompter->answers.push_back(true);
        menuItem(*form, "KE1")->trigger();
        QVERIFY(!existsNoCase(dir->file("Past$$$.Log")));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file follows because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(ReadingWindowTest)
#include "ReadingWindowTest.moc"
