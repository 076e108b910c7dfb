// The unread retrieval call in the real main window, against a board at the far end of a
// pseudo-terminal: the confirmation, the upload question, the progress window, the bytes on the
// line, the articles filed into the tree, and the ways a call ends early.

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "tests/support/NamedControls.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/Simulator.h"
#include "tests/support/TempDir.h"
#include "tests/ui/board/CallWindowSetup.h"
#include "tests/ui/board/PtyBoard.h"
#include "ui/common/MainWindowParts.h"
#include "ui/common/QtText.h"

using namespace mirview;
using test::menuItem;
using test::Simulator;

namespace {

// One article as the board prints it: the header in its byte columns, the body, the terminator.
Bytes article(const Bytes& token, int number, const Bytes& author, const Bytes& title, const Lines& body) {
    // "%04d" pads with zeros to four digits, so 12 becomes "0012" and the header opens "[SALON
    // 0012]". A number of up to seven characters fits the buffer; snprintf cuts anything longer.
    char num[8];
    std::snprintf(num, sizeof num, "%04d", number);
    Bytes bodyText;
    for (const Bytes& line : body) bodyText += line + "\r\n";
    // The size column counts the body's bytes with the CR LF of each line, but neither the header
    // nor the terminator. A body of "See you there." and a line of four bytes gives 14 + 2 + 4 + 2
    // = 22, printed right-aligned as "  22". It is taken from bodyText, so it always agrees with
    // the body that follows.
    char size[8];
    std::snprintf(size, sizeof size, "%4zu", bodyText.size());
    Bytes who = author;
    // Fills a shorter callsign with spaces to six bytes and would cut a longer one, so the columns
    // after it keep their places. "QQ1ABC" has six bytes and stays as it is.
    who.resize(6, ' ');
    Bytes when = " 12/20 21:05";
    // The date and time take 12 bytes with the leading space; six more spaces fill the column to
    // 18, which puts the size at the same byte offset in every header.
    when.resize(18, ' ');
    return "[" + token + " " + num + "] " + who + when + size + " " + title + "\r\n" + bodyText + "-----\r\n";
}

// What the program sent, shown readably when a comparison fails.
QByteArray sent(const test::PtyBoard& board) { return QByteArray::fromStdString(board.received()); }

// The stage texts of a whole call, in the order they are shown. A call cut short shows only the
// first of them: one when the board never reports the connection, three when the call is cancelled
// while waiting after the list command.
const QString kConnecting = QStringLiteral("コネクトしています。");
const QString kConnected = QStringLiteral("コネクトしました。");
const QString kListing = QStringLiteral("最新リストをロードしています。");
const QString kReading = QStringLiteral("最新未読をロードしています。");
const QString kQuitting = QStringLiteral("終了しています。");

}  // namespace

// Qt Test runs each private slot as a test, once for each row of its _data function if it has one,
// with init() before and cleanup() after every run. A test writes the settings and side files,
// calls start(), queues one answer in prompter.dialogs for each dialog it expects, makes the call
// and then compares what was shown, sent, filed and left on disk. Messages and dialogs pass
// through the scripted prompter, so no box waits for a person.
class CallWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CallHome> home;
    // The main window is built with a reference to this object, so it has to outlive the window.
    // It is replaced only in init(), when no window exists.
    test::ScriptedPrompter prompter;
    // The live settings, as the program keeps them for the call.
    Settings live;
    // Null until start(). The accessors below dereference it unchecked, so a test may use them
    // only after start().
    std::unique_ptr<test::CallWindow> window;
    // The stage texts in the order the progress dialog reported them, added by the connection made
    // in start(). They run on over several calls in one test, as only init() clears them.
    QStringList progress;

    std::string capturePath() const { return home->capturePath(); }
    void writeSettings(const Bytes& commPort, const Bytes& extraComm = "", const Bytes& tmpDir = "") {
        home->writeSettings(commPort, extraComm, tmpDir);
    }

    // Builds the main window, runs its startUp() and makes the dialogs and the call. Settings and
    // room list are written before this, so that the window starts with them; a test may write the
    // settings again later to change what the next call reads.
    void start() {
        window = std::make_unique<test::CallWindow>(prompter, live);
        connect(window->progressDialog.get(), &CallProgressDialog::progressShown, this,
                [this](const QString& text) { progress << text; });
    }
    // The call, until its capture is filed: the end comes through the worker's report.
    void callBoard() {
        // The call goes on after callBoard() has returned, and its end arrives through the event
        // loop. The macro keeps that loop running until running() turns false and fails after 20
        // seconds instead of hanging. If the call has already stopped, for example at the
        // confirmation, the wait ends at once.
        window->call->callBoard();
        QTRY_VERIFY_WITH_TIMEOUT(!window->call->running(), 20000);
    }
    void callAutomatically() {
        window->call->callBoardAutomatically();
        QTRY_VERIFY_WITH_TIMEOUT(!window->call->running(), 20000);
    }
    CallConfirmDialog& confirmDialog() const { return *window->confirmDialog; }
    PendingUploadDialog& uploadDialog() const { return *window->uploadDialog; }
    CallProgressDialog& progressDialog() const { return *window->progressDialog; }
    const ProgramState& state() const { return window->form->state(); }

    // The node texts under the top-level node of that row (0 is the mail node).
    QStringList articlesUnder(int row) const {
        // Rows follow the room list: with SALON and INFO, row 1 is SALON and row 2 is INFO. at()
        // throws for a row that does not exist, so a wrong row number cannot pass for a room
        // without articles.
        QStringList texts;
        const ArticleOutline& outline = state().outline;
        for (NodeId child : outline.node(outline.topLevel().at(static_cast<std::size_t>(row))).children)
            texts << toQt(outline.node(child).text);
        return texts;
    }
    QString status0() const { return window->form->parts().stateLabel->text(); }
    QStringList dialogsShown() const {
        // Keeps only the entries of kind "dialog", in the order they were asked. Messages and
        // errors go into the same list and are read with prompter.texts().
        QStringList names;
        for (const auto& a : prompter.asked)
            if (a.kind == QStringLiteral("dialog")) names << a.caption;
        return names;
    }

    // Gives the result without running the dialog, so no event loop turns and no button is
    // pressed. This suits the two questions before the call, where only the answer counts.
    static std::function<int(QDialog&)> answer(int result) {
        return [result](QDialog&) { return result; };
    }
    // Runs the real dialog. The tests use it for the progress window, whose exec() returns when
    // the call closes it; if the call never ended, the test would stay here and not reach the time
    // limit in callBoard().
    static std::function<int(QDialog&)> runToTheEnd() {
        return [](QDialog& d) { return d.exec(); };
    }
    // Runs the progress window and cancels the call, by its cancel button or by the keyboard, as
    // soon as `ready` holds (looked at as the window's loop runs).
    static std::function<int(QDialog&)> cancelWhen(std::function<bool()> ready, bool byKeyboard) {
        // ready and byKeyboard are copied into the returned function, since it runs long after
        // cancelWhen() has returned. The cast is unchecked, so the function may be queued only at
        // the place of the progress window.
        return [ready, byKeyboard](QDialog& d) {
            auto& term = static_cast<CallProgressDialog&>(d);
            QTimer poll;
            poll.setInterval(5);
            // The handler refers to locals of this function. They stay alive because exec() below
            // does not return until the dialog is closed, and the timer goes away when the
            // function ends.
            connect(&poll, &QTimer::timeout, &term, [&] {
                if (!ready()) return;
                // Stopped before the key or click is sent, so that a later tick cannot cancel a
                // second time while the window is still closing.
                poll.stop();
                if (byKeyboard)
                    QTest::keyClick(&term, Qt::Key_Escape);
                else
                    QTest::mouseClick(term.cancelButton(), Qt::LeftButton);
            });
            poll.start();
            return d.exec();
        };
    }
    // No one holds the port: a call can open it.
    static bool portIsFree(const std::string& path) {
        // Tries a real open, so the answer is true only if the port can be had at this moment. It
        // belongs after the end of a call, to show that the call let go of the port or never took
        // it.
        SerialLine probe;
        return openCallPort(probe, path, 19200);
    }
    // The board has taken this line: the call now waits for what follows it.
    static std::function<bool()> boardTook(const test::PtyBoard& board, const Bytes& line) {
        // Compares whole lines, so waiting for "N1" is not satisfied by a longer line that
        // contains it. The line is copied but the board is held by reference, so the board must
        // live until the dialog function has run.
        return [&board, line] {
            const Lines lines = board.linesAfterConnect();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
    }

private slots:
    void init() {
        // A new directory for every run, so no article, setting or kept capture passes from one
        // test or data row to the next. The constructor also points MIRVIEW_HOME at it, which has
        // to happen before a window is built.
        home = std::make_unique<test::CallHome>();
        prompter = test::ScriptedPrompter();
        live = Settings();
        progress.clear();
    }
    void cleanup() {
        // The window goes first, because it and the call work with files in the home directory. Qt
        // Test also calls cleanup() after a failed test, so the order holds there too.
        window.reset();
        home.reset();
    }

    // The program's own start: the menu item leads to the call, which refreshes the live settings.
    void theMenuItemStartsTheCallWithTheLiveSettings() {
        writeSettings("COM1", "RbbsCall=JA1RBS\r\n");
        // Made after the settings file is written, as it starts from that file. This test uses the
        // whole program in place of start(), so window stays null and the helpers that need it are
        // not used here.
        Program program(prompter);
        prompter.dialogs = {answer(QDialog::Rejected)};
        // The confirmation is declined, yet the board's callsign from the file is in the live
        // settings afterwards: the refresh does not depend on the user agreeing to the call.
        menuItem(program.mainWindow(), "K5")->trigger();
        QCOMPARE(dialogsShown(), QStringList{"OKBottomDlg"});
        QCOMPARE(program.liveSettings().call.boardCall, Bytes("JA1RBS"));
        QCOMPARE(program.mainWindow().parts().stateLabel->text(), QStringLiteral("待機中"));
    }

    // The demo setup: rbbs-sim on its terminal, the nine rooms. The first call brings the board's
    // articles; a message written into the upload file goes out at the next call's first prompt
    // and comes back in that call's list of new articles.
    void callsToTheSimulatedBoardBringBackAWrittenMessage() {
        const std::string tnc = home->file("tnc");
        Simulator sim({"--state", home->file("board"), "--link", tnc, "--connect-delay", "20", "--mycall", "JA1ZZZ"});
        // The simulator reports its terminal once it is ready. Checking the text first makes a
        // simulator that did not start fail here with its own output, and not later as a port that
        // cannot be opened.
        QVERIFY2(sim.terminal().rfind("/dev/pts/", 0) == 0, sim.terminal().c_str());
        writeSettings(tnc);
        // Nine rooms in the numbered form of the list. Their order sets the rows: SALON 1, INFO 2,
        // TEST 3, COMP 4, which is why the message written to COMP is looked for in row 4 below.
        writeLinesAtomic(home->file("RoomList.TXT"), {"  1. SALON    : x", "  2. INFO     : x", "  5. TEST     : x",
                                                      "  6. COMP     : x", "  7. HARD     : x", "  8. QA       : x",
                                                      "  9. HOBBY    : x", " 10. ANIME    : x", " 11. GEINOU   : x"});
        start();

        // Two answers are enough for the first call: with no upload file there is no upload
        // question between the confirmation and the progress window.
        prompter.dialogs = {answer(QDialog::Accepted), runToTheEnd()};
        callBoard();
        QCOMPARE(dialogsShown(), (QStringList{"OKBottomDlg", "InfoTerm"}));
        QCOMPARE(progress, (QStringList{kConnecting, kConnected, kListing, kReading, kQuitting}));
        QVERIFY(articlesUnder(1).value(0).startsWith(QStringLiteral("SALON #0001/JR1ABC")));
        QVERIFY(articlesUnder(0).value(0).startsWith(QStringLiteral("JA1ZZZ #0001/JR1ABC")));
        QCOMPARE(prompter.texts(QStringLiteral("message")), QStringList{QStringLiteral("You have a New Mail!!")});
        QVERIFY(!existsNoCase(capturePath()));
        QCOMPARE(status0(), QStringLiteral("待機中"));

        // The line after the command becomes the title and the rest the body, up to the single
        // dot. The four bytes above 0x7F are there to show that text which is not ASCII comes back
        // from the board byte for byte.
        const Bytes upload = "W COMP\r\nMy new rig\r\n\x8a\xbf\x8e\x9a\r\nde JA1ZZZ\r\n.\r\n";
        writeFileAtomic(home->file("up/UpFile.TXT"), upload);
        // Forgets what the first call asked, so that dialogsShown() below lists the dialogs of the
        // second call alone.
        prompter.asked.clear();
        prompter.dialogs = {answer(QDialog::Accepted), answer(QDialog::Accepted), runToTheEnd()};
        callBoard();
        QCOMPARE(dialogsShown(), (QStringList{"OKBottomDlg", "OKBottomDlg1", "InfoTerm"}));
        QCOMPARE(articlesUnder(4), QStringList{QStringLiteral("COMP #0001/JA1ZZZ  [My new rig ]")});
        QCOMPARE(state().nodeText(state().outline.node(state().outline.topLevel().at(4)).children.at(0)).lines().at(0),
                 Bytes("\x8a\xbf\x8e\x9a"));
        // Sent is sent: the block moved out of the upload file into the sent file beside it.
        QCOMPARE(readFileBytes(home->file("up/UpFile.TXT")).value_or("-"), Bytes());
        QCOMPARE(readFileBytes(home->file("up/Sent.TXT")).value_or(""), upload);
        QCOMPARE(status0(), QStringLiteral("待機中"));
    }

    // The route most stations take today: the simulated board behind an AGW server on loopback
    // TCP. The confirmation names the server; the call and its filing are those of the serial
    // route, and the capture kept holds the server's own lines.
    void aCallOverAgwFilesWhatTheBoardSent() {
        // Port 0 leaves the choice of a free port to the system, so runs side by side do not
        // collide. The simulator names the port it got in its ready line.
        Simulator sim({"--state", home->file("board"), "--agw", "0", "--mycall", "JA1ZZZ"});
        const std::string ready = sim.terminal();
        QVERIFY2(ready.rfind("agw 127.0.0.1:", 0) == 0, ready.c_str());
        const std::string port = ready.substr(std::string("agw 127.0.0.1:").size());
        // CommPort is filled in as well, but Link=agw decides the route: the confirmation shows
        // the server's address and no serial port.
        writeSettings("COM9", "Link=agw\r\nAgwPort=" + port + "\r\nVia=JA1DG1\r\n");
        writeLinesAtomic(home->file("RoomList.TXT"), defaultRoomList());
        start();
        QString parm;
        // The text is read while the dialog is being asked, which is the moment the user would see
        // it. The lambda writes to a local of the test, which is still there because callBoard()
        // waits for the end of the call.
        prompter.dialogs = {[&](QDialog& d) {
                                parm = d.findChild<QPlainTextEdit*>(QStringLiteral("Parm"))->toPlainText();
                                return int(QDialog::Accepted);
                            },
                            runToTheEnd()};
        callBoard();
        QVERIFY2(
            parm.startsWith(QStringLiteral("*** Status\nAGWサーバー\t: 127.0.0.1:") + QString::fromStdString(port) +
                            QStringLiteral(" (無線ポート 0)\nデジピーター\t: JA1DG1\nコネクト先RBBS\t: QQ0RBS\n")),
            qPrintable(parm));
        QCOMPARE(progress, (QStringList{kConnecting, kConnected, kListing, kReading, kQuitting}));
        QVERIFY(articlesUnder(1).value(0).startsWith(QStringLiteral("SALON #0001/JR1ABC")));
        QVERIFY(prompter.texts(QStringLiteral("error")).isEmpty());
        QCOMPARE(home->keptCalls().size(), std::size_t(1));
        const Bytes kept = readFileBytes(home->keptCalls().at(0)).value_or("");
        // The first and last lines are the server's own notices, each ended by a bare CR. Finding
        // both at the very ends shows that the capture was kept from the connection through to the
        // disconnection.
        QVERIFY(kept.starts_with("*** CONNECTED With Station QQ0RBS\r"));
        QVERIFY(kept.ends_with("*** DISCONNECTED From Station QQ0RBS\r"));
        QCOMPARE(status0(), QStringLiteral("待機中"));
    }

    void dialogsAreAsTheUserMeetsThem() {
        writeSettings("COM1");
        start();
        QCOMPARE(confirmDialog().objectName(), QStringLiteral("OKBottomDlg"));
        QCOMPARE(confirmDialog().windowTitle(), QStringLiteral("RBBSへのコネクト(最新未読読みだし)"));
        QVERIFY(confirmDialog().introLabel()->text().startsWith(
            QStringLiteral("　設定されているRBBSへのコネクトを開始します。")));
        QVERIFY(confirmDialog().introLabel()->wordWrap());
        QCOMPARE(confirmDialog().introLabel()->textFormat(), Qt::PlainText);
        QVERIFY(confirmDialog().settingsMemo()->isReadOnly());
        // Still empty, because no call has been made in this test; the memo is filled for each
        // call with the settings of that moment.
        QCOMPARE(confirmDialog().settingsMemo()->toPlainText(), QString());
        QCOMPARE(confirmDialog().connectButton()->text(), QStringLiteral("コネクト"));
        QVERIFY(confirmDialog().connectButton()->isDefault());
        QCOMPARE(confirmDialog().cancelButton()->text(), QStringLiteral("ｷｬﾝｾﾙ"));

        QCOMPARE(uploadDialog().objectName(), QStringLiteral("OKBottomDlg1"));
        QCOMPARE(uploadDialog().windowTitle(), QStringLiteral("アップロード"));
        QCOMPARE(uploadDialog().questionLabel()->text(),
                 QStringLiteral("  まだアップロードしていないアーティクルがあります。ここでアップロードしますか？"));
        QCOMPARE(uploadDialog().okButton()->text(), QStringLiteral("OK"));
        QVERIFY(uploadDialog().okButton()->isDefault());

        QCOMPARE(progressDialog().windowTitle(), QStringLiteral("InfoTerm"));
        // With neither a close button nor a system menu, the window is left early through its
        // cancel button or the Escape key, the two ways cancelWhen() tries.
        QVERIFY(!(progressDialog().windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(progressDialog().windowFlags() & Qt::WindowSystemMenuHint));
        QCOMPARE(progressDialog().stageLabel()->alignment(), Qt::AlignCenter);
        QVERIFY(progressDialog().stageLabel()->wordWrap());
        QCOMPARE(progressDialog().cancelButton()->text(), QStringLiteral("ｷｬﾝｾﾙ"));

        // Each OK and Cancel ends its dialog with its own result, by mouse and by keyboard.
        for (QDialog* d : {static_cast<QDialog*>(&confirmDialog()), static_cast<QDialog*>(&uploadDialog())}) {
            // exec() blocks, so the click is queued first and delivered once the dialog's own loop
            // runs. Called directly before exec(), it would reach a dialog that is not yet open.
            // The two key presses below are queued for the same reason.
            QTimer::singleShot(
                0, d, [d] { QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton); });
            QCOMPARE(d->exec(), int(QDialog::Accepted));
            QTimer::singleShot(0, d, [d] { QTest::keyClick(d, Qt::Key_Escape); });
            QCOMPARE(d->exec(), int(QDialog::Rejected));
            QTimer::singleShot(0, d, [d] { QTest::keyClick(d, Qt::Key_Return); });
            QCOMPARE(d->exec(), int(QDialog::Accepted));
        }
    }

    // The call as a user makes it: upload offered and accepted, the board's articles filed.
    void callSendsTheUploadAndFilesWhatTheBoardSent() {
        test::PtyBoard::Script script;
        script.listing = "No.  Room  From\r\n0012 SALON QQ1ABC\r\n0002 JA1ZZZ QQ2DEF\r\n";
        script.articles = article("SALON", 12, "QQ1ABC", "Meeting on Sunday", {"See you there.", "\x83\x41\x83\x43"}) +
                          article("JA1ZZZ", 2, "QQ2DEF", "Hello", {"A mail for you."});
        test::PtyBoard board(script);
        QVERIFY(board.ok());
        writeSettings(board.path());
        // The name is in capitals here and in mixed case in other tests; the call finds the file
        // either way.
        writeFileAtomic(home->file("up/UPFILE.TXT"), "W SALON\r\nTest\r\nhello\r\n.\r\n");
        // A capture left by an interrupted call is read with this one and goes with it.
        writeFileAtomic(capturePath(), article("INFO", 3, "QQ3GHI", "Left over", {"old"}));
        start();
        // What the live settings held before: the call reads the file, not these.
        live.call.prompt = "STALE>";
        // Values unlike those in the settings file. If the call used them, the quit command on the
        // line and the place of the capture would be wrong, and the comparisons below would show
        // it.
        live.call.quit = "Q";
        live.tmpDir = "/stale/";

        QString parm;
        QString statusWhileConfirming;
        prompter.dialogs = {[&](QDialog& d) {
                                parm = d.findChild<QPlainTextEdit*>(QStringLiteral("Parm"))->toPlainText();
                                statusWhileConfirming = status0();
                                return int(QDialog::Accepted);
                            },
                            answer(QDialog::Accepted), runToTheEnd()};
        callBoard();

        // The settings file names only the port, so the speed, the board and the commands shown
        // here are the defaults that apply when a [Comm] line is absent.
        QCOMPARE(parm, QStringLiteral("*** Status\n"
                                      "COMMポート\t: ") +
                           fromPath(board.path()) +
                           QStringLiteral("\n通信速度\t: 19200bps\n"
                                          "コネクト先RBBS\t: QQ0RBS\n"
                                          "*** Command\n"
                                          "未読一覧\t: N1\n"
                                          "未読読み込み\t: RN0\n"
                                          "終了\t\t: B\n"
                                          "入力待ちﾌﾟﾛﾝﾌﾟﾄ\t: SALON>"));
        QCOMPARE(statusWhileConfirming, QStringLiteral("未読読み出し"));
        // The call refreshed the live commands and work directory from the file.
        QCOMPARE(live.call.prompt, Bytes("SALON>"));
        QCOMPARE(live.call.quit, Bytes("B"));
        QCOMPARE(live.tmpDir, home->workDir());
        QCOMPARE(dialogsShown(), (QStringList{"OKBottomDlg", "OKBottomDlg1", "InfoTerm"}));
        QCOMPARE(progress, (QStringList{kConnecting, kConnected, kListing, kReading, kQuitting}));
        QCOMPARE(progressDialog().stageLabel()->text(), kQuitting);

        // The upload goes out at the first prompt, before the list-new command.
        QTRY_COMPARE(sent(board), QByteArray("\x03\r"
                                             "C QQ0RBS\r\r"
                                             "W SALON\rTest\rhello\r.\r"
                                             "N1\r\r"
                                             "RN0\r\r"
                                             "B\r\r"));
        // All three articles come out of one reading of the capture: INFO 0003 was left from
        // before, and SALON 0012 and the mail came in during this call. Each must appear exactly
        // once under its own node.
        QCOMPARE(articlesUnder(1), (QStringList{QStringLiteral("SALON #0012/QQ1ABC  [Meeting on Sunday ]")}));
        QCOMPARE(articlesUnder(2), (QStringList{QStringLiteral("INFO #0003/QQ3GHI  [Left over ]")}));
        QCOMPARE(articlesUnder(0), (QStringList{QStringLiteral("JA1ZZZ #0002/QQ2DEF  [Hello ]")}));
        QCOMPARE(prompter.texts(QStringLiteral("message")), QStringList{QStringLiteral("You have a New Mail!!")});
        QVERIFY(prompter.texts(QStringLiteral("error")).isEmpty());
        QVERIFY(!existsNoCase(capturePath()));
        // A missing file would read as "-", so this holds only if the upload file still exists and
        // has been emptied, not deleted.
        QCOMPARE(readFileBytes(home->file("up/UPFILE.TXT")).value_or("-"), Bytes());
        QCOMPARE(readFileBytes(home->file("up/Sent.TXT")).value_or(""), Bytes("W SALON\r\nTest\r\nhello\r\n.\r\n"));
        QCOMPARE(status0(), QStringLiteral("待機中"));
    }

    void uploadDeclinedSendsOnlyTheCommands() {
        test::PtyBoard board({});
        writeSettings(board.path());
        writeFileAtomic(home->file("up/UpFile.TXT"), "W SALON\r\nTest\r\n.\r\n");
        start();
        prompter.dialogs = {answer(QDialog::Accepted), answer(QDialog::Rejected), runToTheEnd()};
        callBoard();
        QCOMPARE(dialogsShown(), (QStringList{"OKBottomDlg", "OKBottomDlg1", "InfoTerm"}));
        // The same traffic as with an upload, minus the block: each command goes out with two CRs
        // and nothing stands between the connect command and N1. The comparison is retried because
        // the last bytes may reach the board's end a little after the call is over.
        QTRY_COMPARE(sent(board), QByteArray("\x03\rC QQ0RBS\r\rN1\r\rRN0\r\rB\r\r"));
        QCOMPARE(status0(), QStringLiteral("待機中"));
    }

    void cancelAtTheConfirmationTouchesNothing() {
        test::PtyBoard board({});
        writeSettings(board.path());
        const Bytes leftOver = article("INFO", 3, "QQ3GHI", "Left over", {"old"});
        writeFileAtomic(capturePath(), leftOver);
        start();
        prompter.dialogs = {answer(QDialog::Rejected)};
        callBoard();
        QCOMPARE(dialogsShown(), QStringList{"OKBottomDlg"});
        QVERIFY(prompter.texts(QStringLiteral("message")).isEmpty());
        // The leftover capture must still be there byte for byte, and the next check shows that
        // none of it was filed. Reading it in belongs to a call that really takes place.
        QCOMPARE(readFileBytes(capturePath()).value_or(""), leftOver);
        QVERIFY(articlesUnder(2).isEmpty());
        QCOMPARE(status0(), QStringLiteral("待機中"));
        // The port was never opened: nothing went out, and another program can take it.
        QCOMPARE(sent(board), QByteArray());
        QVERIFY(portIsFree(board.path()));

        // The next call lists the settings as they are now, and only those.
        writeSettings("COM3", "BaudRate=9600\r\nRbbsCall=JA1RBS\r\nQuitRBBS=BYE\r\n");
        prompter.dialogs = {answer(QDialog::Rejected)};
        callBoard();
        // Exactly nine lines, so nothing from the first call's list may remain. The speed, board
        // and quit command come from the new file, while N1, RN0 and SALON> are still the
        // defaults.
        QCOMPARE(confirmDialog().settingsMemo()->toPlainText().split(u'\n'),
                 (QStringList{"*** Status", "COMMポート\t: COM3", "通信速度\t: 9600bps", "コネクト先RBBS\t: JA1RBS",
                              "*** Command", "未読一覧\t: N1", "未読読み込み\t: RN0", "終了\t\t: BYE",
                              "入力待ちﾌﾟﾛﾝﾌﾟﾄ\t: SALON>"}));
    }

    void aPortThatCannotBeOpenedGivesOneMessage_data() {
        // Qt Test calls this before init(), when there is no home directory and no board. The last
        // two rows therefore carry only a key, which the test replaces with the real path.
        QTest::addColumn<QString>("port");
        QTest::newRow("no such device") << QStringLiteral("/nonexistent/ttyUSB0");
        QTest::newRow("a file that is no terminal") << QStringLiteral("MIRVIEW.INI");
        QTest::newRow("held by another program") << QStringLiteral("pty");
    }
    void aPortThatCannotBeOpenedGivesOneMessage() {
        QFETCH(QString, port);
        test::PtyBoard board({});
        Bytes name = toPath(port);
        int holder = -1;
        if (port == QStringLiteral("pty")) {
            name = board.path();
            // O_NOCTTY keeps the terminal from becoming this process's controlling terminal. The
            // exclusive lock is what makes the port count as taken, and it lasts as long as the
            // descriptor, so that is closed only after the call has ended.
            holder = ::open(name.c_str(), O_RDWR | O_NOCTTY);
            QVERIFY(holder >= 0 && ::flock(holder, LOCK_EX | LOCK_NB) == 0);
        } else if (port == QStringLiteral("MIRVIEW.INI")) {
            name = home->file("MIRVIEW.INI");
        }
        writeSettings(name);
        start();
        prompter.dialogs = {answer(QDialog::Accepted)};
        callBoard();
        if (holder >= 0) ::close(holder);
        QCOMPARE(prompter.texts(QStringLiteral("message")), QStringList{QStringLiteral("ポートがオープンできません")});
        // Only the confirmation was shown: the port is tried before the progress window opens, so
        // a failure leaves no window behind.
        QCOMPARE(dialogsShown(), QStringList{"OKBottomDlg"});
        QVERIFY(prompter.texts(QStringLiteral("error")).isEmpty());
        QCOMPARE(status0(), QStringLiteral("待機中"));
        QCOMPARE(sent(board), QByteArray());
    }

    void anEmptySettingStopsTheCallAndNamesIt_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("named");
        // The line is present with nothing after the equals sign, which is different from leaving
        // it out: a missing line takes its default and the call goes ahead.
        QTest::newRow("prompt") << QByteArray("WaitForString=\r\n") << QStringLiteral("WaitForString");
        QTest::newRow("board callsign") << QByteArray("RbbsCall=\r\n") << QStringLiteral("RbbsCall");
    }
    void anEmptySettingStopsTheCallAndNamesIt() {
        QFETCH(QByteArray, setting);
        QFETCH(QString, named);
        test::PtyBoard board({});
        writeSettings(board.path(), setting.toStdString());
        start();
        prompter.dialogs = {answer(QDialog::Accepted)};
        callBoard();
        const QStringList messages = prompter.texts(QStringLiteral("message"));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(named), qPrintable(messages[0]));
        QCOMPARE(dialogsShown(), QStringList{"OKBottomDlg"});
        QCOMPARE(sent(board), QByteArray());
        QCOMPARE(status0(), QStringLiteral("待機中"));
    }

    // Cancelled while the board withholds its prompt: what came in until then is filed.
    void cancelWhileWaitingForAPromptFilesWhatCameIn_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("Button1") << false;
        QTest::newRow("Escape key") << true;
    }
    void cancelWhileWaitingForAPromptFilesWhatCameIn() {
        QFETCH(bool, byKeyboard);
        test::PtyBoard::Script script;
        // The article is part of the greeting, so it has been captured before the list command is
        // sent. With promptAfterList off, the call then waits for a prompt that never comes, and
        // the cancel meets it at a known point.
        script.greeting = " QQ0RBS\r\n" + article("SALON", 7, "QQ1ABC", "Before the prompt", {"body"});
        script.promptAfterList = false;
        test::PtyBoard board(script);
        writeSettings(board.path());
        start();
        prompter.dialogs = {answer(QDialog::Accepted), cancelWhen(boardTook(board, "N1"), byKeyboard)};
        callBoard();
        QCOMPARE(progress, (QStringList{kConnecting, kConnected, kListing}));
        QCOMPARE(articlesUnder(1), (QStringList{QStringLiteral("SALON #0007/QQ1ABC  [Before the prompt ]")}));
        QVERIFY(prompter.texts(QStringLiteral("message")).isEmpty());
        QVERIFY(prompter.texts(QStringLiteral("error")).isEmpty());
        QVERIFY(!existsNoCase(capturePath()));
        QCOMPARE(status0(), QStringLiteral("待機中"));
        // Nothing more went out after the cancel but the TNC's hang-up.
        QTRY_COMPARE(sent(board), QByteArray("\x03\rC QQ0RBS\r\rN1\r\r\x03\rD\r"));
        // A cancelled call also leaves its capture in Calls/, just as a completed one does.
        QCOMPARE(home->keptCalls().size(), std::size_t(1));
    }

    void cancelBeforeTheConnectedNoticeReadsNothing() {
        test::PtyBoard::Script script;
        script.connects = false;
        test::PtyBoard board(script);
        writeSettings(board.path());
        start();
        // Waits for both the stage text and the whole connect command at the board. The text alone
        // could come before the bytes are on the line, and the cancel would then fall at a
        // different point from run to run.
        prompter.dialogs = {
            answer(QDialog::Accepted),
            cancelWhen([&] { return progress.contains(kConnecting) && sent(board).endsWith("C QQ0RBS\r\r"); }, false)};
        callBoard();
        QCOMPARE(progress, QStringList{kConnecting});
        QVERIFY(prompter.texts(QStringLiteral("message")).isEmpty());
        QVERIFY(prompter.texts(QStringLiteral("error")).isEmpty());
        QVERIFY(!existsNoCase(capturePath()));
        QCOMPARE(status0(), QStringLiteral("待機中"));
        QVERIFY(portIsFree(board.path()));
    }

    void aCaptureThatCannotBeCreatedEndsTheCallWithItsPath_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("missing work directory") << QStringLiteral("missing");
        QTest::newRow("work directory others can write") << QStringLiteral("shared");
        QTest::newRow("link at the capture's path") << QStringLiteral("link");
    }
    void aCaptureThatCannotBeCreatedEndsTheCallWithItsPath() {
        QFETCH(QString, where);
        test::PtyBoard board({});
        std::string workDir = home->workDir();
        const std::string target = home->file("target.txt");
        // Written for every row, though only the link row points at it. Its text is compared at
        // the end, which shows that the capture was not written through the link into the user's
        // file.
        writeFileAtomic(target, "the user's own file\r\n");
        if (where == QStringLiteral("missing")) {
            workDir = home->file("no-such-dir/");
        } else if (where == QStringLiteral("shared")) {
            // Mode 01777 lets everyone create files in the directory, with the sticky bit set as
            // is usual for /tmp. The directory exists and is writable, so what stops the call here
            // is only that others can write to it as well.
            QCOMPARE(::chmod(workDir.c_str(), 01777), 0);
        } else {
            QCOMPARE(::symlink(target.c_str(), capturePath().c_str()), 0);
        }
        writeSettings(board.path(), "", workDir);
        start();
        prompter.dialogs = {answer(QDialog::Accepted), runToTheEnd()};
        callBoard();
        const QStringList messages = prompter.texts(QStringLiteral("message"));
        QCOMPARE(messages.size(), 1);
        // Searches for the full path of the capture, built from the directory this row configured,
        // so the message has to name the place that caused the trouble.
        QVERIFY2(messages[0].contains(fromPath(workDir + "log.$$$")), qPrintable(messages[0]));
        QVERIFY(prompter.texts(QStringLiteral("error")).isEmpty());
        QCOMPARE(readFileBytes(target).value_or(""), Bytes("the user's own file\r\n"));
        QVERIFY(articlesUnder(1).isEmpty());
        QCOMPARE(status0(), QStringLiteral("待機中"));
        // The port is closed again, and the program goes on to the next call.
        QVERIFY(portIsFree(board.path()));
    }

    // A capture of which anything could not be filed stays where it is, and the user is told.
    void aCaptureNotFiledWholeIsKeptAndNamed_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("Member.txt cannot be written") << QStringLiteral("members");
    }
    void aCaptureNotFiledWholeIsKeptAndNamed() {
        QFETCH(QString, fault);
        test::PtyBoard::Script script;
        script.articles =
            article("SALON", 12, "QQ1ABC", "First", {"one"}) + article("SALON", 13, "QQ2DEF", "Second", {"two"});
        test::PtyBoard board(script);
        writeSettings(board.path());
        start();
        if (fault == QStringLiteral("members"))
            std::filesystem::create_directory(home->file("Member.txt"));  // no file can replace it
        prompter.dialogs = {answer(QDialog::Accepted), runToTheEnd()};
        callBoard();
        QCOMPARE(progress, (QStringList{kConnecting, kConnected, kListing, kReading, kQuitting}));
        QVERIFY(!existsNoCase(capturePath()));
        QCOMPARE(home->keptCalls().size(), std::size_t(1));
        const std::string kept = home->keptCalls().at(0);
        // The second article is looked for, as it stands at the end of what the board sent;
        // finding it shows that the kept capture was not cut off where filing ran into trouble.
        QVERIFY(readFileBytes(kept).value_or("").find("[SALON 0013]") != Bytes::npos);
        const QStringList told = prompter.texts(QStringLiteral("message"));
        // Looks through all messages for the path of the kept file, since the order and number of
        // the messages are not the point of this test.
        QVERIFY2(std::any_of(told.begin(), told.end(), [&](const QString& t) { return t.contains(fromPath(kept)); }),
                 qPrintable(told.join(u'\n')));
        QCOMPARE(status0(), QStringLiteral("待機中"));
    }

    void aPortGoneMidCallEndsWithAMessageAndFilesWhatCameIn() {
        test::PtyBoard::Script script;
        script.greeting = " QQ0RBS\r\n" + article("SALON", 9, "QQ1ABC", "Before the hang-up", {"body"});
        // The board goes away once it has the list command. The article in the greeting has
        // arrived by then, so the test can tell what was received before the break from what never
        // came.
        script.hangUpAfterList = true;
        test::PtyBoard board(script);
        writeSettings(board.path());
        start();
        prompter.dialogs = {answer(QDialog::Accepted), runToTheEnd()};
        callBoard();
        QCOMPARE(prompter.texts(QStringLiteral("message")).size(), 1);
        QCOMPARE(articlesUnder(1), (QStringList{QStringLiteral("SALON #0009/QQ1ABC  [Before the hang-up ]")}));
        QVERIFY(!existsNoCase(capturePath()));
        QCOMPARE(status0(), QStringLiteral("待機中"));
    }

    // The call from the timer: no confirmation, no upload question, no progress window; the
    // upload file goes only where AutoUpload says so.
    void anAutomaticCallAsksNothingAndUploadsAsTheSettingSays_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("uploads");
        // A missing line has to behave like AutoUpload=0: nothing is sent unless the setting asks
        // for it.
        QTest::newRow("no AutoUpload") << QByteArray() << false;
        QTest::newRow("AutoUpload=0") << QByteArray("AutoUpload=0\r\n") << false;
        QTest::newRow("AutoUpload=1") << QByteArray("AutoUpload=1\r\n") << true;
    }
    void anAutomaticCallAsksNothingAndUploadsAsTheSettingSays() {
        QFETCH(QByteArray, setting);
        QFETCH(bool, uploads);
        test::PtyBoard::Script script;
        script.articles = article("SALON", 12, "QQ1ABC", "Meeting on Sunday", {"See you there."});
        test::PtyBoard board(script);
        QVERIFY(board.ok());
        writeSettings(board.path(), setting.toStdString());
        const Bytes upload = "W SALON\r\nTest\r\nhello\r\n.\r\n";
        writeFileAtomic(home->file("up/UpFile.TXT"), upload);
        start();
        QStringList statusWhileCalling;
        // Notes the status text at every stage, because it is back to idle by the time the call
        // has ended. value(0) below gives an empty string if no stage was reported, so that case
        // fails the comparison and does not crash.
        connect(window->progressDialog.get(), &CallProgressDialog::progressShown, this,
                [this, &statusWhileCalling] { statusWhileCalling << status0(); });
        callAutomatically();

        // Covers dialogs, messages and errors together, as the prompter records all of them in
        // this list. No answers were queued for this call either.
        QVERIFY(prompter.asked.empty());
        QCOMPARE(progress, (QStringList{kConnecting, kConnected, kListing, kReading, kQuitting}));
        // The stages are still reported through the progress dialog's signal although the window
        // stays hidden, so the same list of stages can be checked as for a call made by hand.
        QVERIFY(!progressDialog().isVisible());
        QCOMPARE(statusWhileCalling.value(0), QStringLiteral("未読読み出し"));
        // The block stands between the connect command and N1 only when the row uploads; the
        // commands before and after it are the same in all three rows.
        QTRY_COMPARE(sent(board), QByteArray("\x03\rC QQ0RBS\r\r") +
                                      (uploads ? QByteArray("W SALON\rTest\rhello\r.\r") : QByteArray()) +
                                      QByteArray("N1\r\rRN0\r\rB\r\r"));
        QCOMPARE(articlesUnder(1), (QStringList{QStringLiteral("SALON #0012/QQ1ABC  [Meeting on Sunday ]")}));
        QVERIFY(!existsNoCase(capturePath()));
        // A block sent is taken out of the upload file; one not sent stays for the next call.
        QCOMPARE(readFileBytes(home->file("up/UpFile.TXT")).value_or("-"), uploads ? Bytes() : upload);
        QCOMPARE(existsNoCase(home->file("up/Sent.TXT")), uploads);
        QCOMPARE(status0(), QStringLiteral("待機中"));
        QVERIFY(!window->call->running());
    }

    // A failing automatic call opens no box: its message stays in the status bar.
    void aFailingAutomaticCallSaysSoInTheStatusBar_data() {
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<QByteArray>("extraComm");
        QTest::addColumn<QString>("message");
        QTest::newRow("no board on the port")
            << QByteArray("/nonexistent/ttyUSB0") << QByteArray() << QStringLiteral("ポートがオープンできません");
        QTest::newRow("empty prompt") << QByteArray("board") << QByteArray("WaitForString=\r\n")
                                      << QStringLiteral("WaitForString");
        QTest::newRow("board gone mid-call") << QByteArray("hang-up") << QByteArray() << QString();
    }
    void aFailingAutomaticCallSaysSoInTheStatusBar() {
        QFETCH(QByteArray, port);
        QFETCH(QByteArray, extraComm);
        QFETCH(QString, message);
        test::PtyBoard::Script script;
        script.greeting = " QQ0RBS\r\n" + article("SALON", 9, "QQ1ABC", "Before the hang-up", {"body"});
        script.hangUpAfterList = port == "hang-up";
        test::PtyBoard board(script);
        // A port that begins with a slash is used as it is. "board" and "hang-up" are only keys
        // and stand for the pseudo-terminal's path, which is not known until the board exists.
        writeSettings(port.startsWith('/') ? port.toStdString() : board.path(), extraComm.toStdString());
        start();
        callAutomatically();
        QVERIFY(prompter.asked.empty());
        QVERIFY2(status0().startsWith(QStringLiteral("自動読み出し: ")), qPrintable(status0()));
        QVERIFY2(status0().contains(message), qPrintable(status0()));
        // Requires some text after the prefix in every row, including the one that expects no
        // particular wording.
        QVERIFY(status0().size() > QStringLiteral("自動読み出し: ").size());
        if (port == "hang-up")
            QCOMPARE(articlesUnder(1), (QStringList{QStringLiteral("SALON #0009/QQ1ABC  [Before the hang-up ]")}));
        QVERIFY(!window->call->running());
        // The next call, asked for by the user, runs as before.
        prompter.dialogs = {answer(QDialog::Rejected)};
        // A second call through the same objects shows that the failed one left nothing running.
        // Its confirmation appears as usual, and the idle text replaces the message that had
        // stayed in the status bar.
        callBoard();
        QCOMPARE(dialogsShown(), QStringList{"OKBottomDlg"});
        QCOMPARE(status0(), QStringLiteral("待機中"));
    }
};

QTEST_MAIN(CallWindowTest)
#include "CallWindowTest.moc"
