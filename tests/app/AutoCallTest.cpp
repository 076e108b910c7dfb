// Retrieval on the program's timer, against rbbs-sim on its pseudo-terminal: the call runs by
// itself at the interval of AutoCallMinutes (a minute made short by the test) when the program
// is idle, with no dialog, and never while a dialog is open or a message is being composed.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "core/settings/Settings.h"
#include "tests/support/NamedControls.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/Simulator.h"
#include "tests/ui/board/CallWindowSetup.h"
#include "ui/common/MainWindowParts.h"
#include "ui/common/QtText.h"

using namespace mirview;

namespace {

constexpr std::chrono::milliseconds kShortMinute{10};
constexpr int kTimeoutMs = 20000;

}  // namespace

class AutoCallTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CallHome> home;
    std::unique_ptr<test::Simulator> sim;
    test::ScriptedPrompter prompter;
    std::unique_ptr<Program> program;
    int ticks = 0;

    // The demo board on its terminal, and the settings naming it with these [Comm] lines.
    void startBoard(const Bytes& extraComm) {
        const std::string tnc = home->file("tnc");
        sim = std::make_unique<test::Simulator>(std::vector<std::string>{
            "--state", home->file("board"), "--link", tnc, "--connect-delay", "20", "--mycall", "JA1ZZZ"});
        QVERIFY2(sim->terminal().rfind("/dev/pts/", 0) == 0, sim->terminal().c_str());
        home->writeSettings(tnc, extraComm);
    }
    void startProgram() {
        program = std::make_unique<Program>(prompter, kShortMinute);
        connect(&program->callTimer(), &QTimer::timeout, this, [this] { ++ticks; });
    }
    // Lets the timer tick `count` times more; the program's own handling of each tick has run
    // by the time it is counted here.
    void waitTicks(int count) {
        const int until = ticks + count;
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= until, kTimeoutMs);
    }
    // The first article filed under SALON, or nothing.
    QString firstSalonArticle() const {
        const ProgramState& state = program->mainWindow().state();
        const ArticleOutline& outline = state.outline;
        const std::vector<NodeId>& salon = outline.node(outline.topLevel().at(1)).children;
        return salon.empty() ? QString() : toQt(outline.node(salon.front()).text);
    }
    bool filedFromTheBoard() const { return firstSalonArticle().startsWith(QStringLiteral("SALON #0001/JR1ABC")); }
    QStringList dialogsShown() const {
        QStringList names;
        for (const auto& a : prompter.asked)
            if (a.kind == QStringLiteral("dialog")) names << a.caption;
        return names;
    }

private slots:
    void init() {
        home = std::make_unique<test::CallHome>();
        prompter = test::ScriptedPrompter();
        ticks = 0;
    }
    void cleanup() {
        program.reset();
        sim.reset();
        home.reset();
    }

    void theTimerCallsTheBoardWithoutAnyDialog() {
        startBoard("AutoCallMinutes=2\r\n");
        startProgram();
        QTRY_VERIFY_WITH_TIMEOUT(filedFromTheBoard(), kTimeoutMs);
        QVERIFY(dialogsShown().isEmpty());
        QVERIFY(prompter.texts(QStringLiteral("error")).isEmpty());
        // The new mail is told as after any call; nothing else.
        for (const QString& told : prompter.texts(QStringLiteral("message")))
            QCOMPARE(told, QStringLiteral("You have a New Mail!!"));
        // Back to waiting; a later call that brought nothing new says so, naming its kept capture.
        auto idle = [this] {
            const QString text = program->mainWindow().parts().stateLabel->text();
            return text == QStringLiteral("待機中") ||
                   (text.startsWith(QStringLiteral("自動読み出し: 新しい記事はありませんでした。")) &&
                    text.contains(QStringLiteral("/Calls/")));
        };
        QTRY_VERIFY_WITH_TIMEOUT(idle(), kTimeoutMs);
        QVERIFY(!existsNoCase(home->capturePath()));
    }

    // Off by default and at 0; the setting is read at every tick, so turning it on later works.
    void noAutomaticCallUntilTheSettingAsksForOne_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::newRow("no AutoCallMinutes") << QByteArray();
        QTest::newRow("AutoCallMinutes=0") << QByteArray("AutoCallMinutes=0\r\n");
        QTest::newRow("AutoCallMinutes=-5") << QByteArray("AutoCallMinutes=-5\r\n");
    }
    void noAutomaticCallUntilTheSettingAsksForOne() {
        QFETCH(QByteArray, setting);
        startBoard(setting.toStdString());
        startProgram();
        waitTicks(4);
        QVERIFY(!filedFromTheBoard());
        QVERIFY(!existsNoCase(home->capturePath()));

        home->writeSettings(home->file("tnc"), "AutoCallMinutes=1\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(filedFromTheBoard(), kTimeoutMs);
        QVERIFY(dialogsShown().isEmpty());
    }

    // A due call waits while a modal dialog is open, and runs once it is closed.
    void noAutomaticCallWhileADialogIsOpen() {
        startBoard("AutoCallMinutes=1\r\n");
        startProgram();
        QDialog open(&program->mainWindow());
        open.setModal(true);
        open.show();
        QCOMPARE(QApplication::activeModalWidget(), &open);
        waitTicks(4);
        QVERIFY(!filedFromTheBoard());

        open.close();
        QTRY_VERIFY_WITH_TIMEOUT(filedFromTheBoard(), kTimeoutMs);
    }

    // No call while a composing command runs, even where it holds no modal window.
    void noAutomaticCallWhileComposing() {
        startBoard("AutoCallMinutes=1\r\n");
        startProgram();
        bool filedWhileComposing = true;
        prompter.dialogs = {[&](QDialog&) {
            // The dialog of the command as a scripted prompter runs it: no modal window.
            for (const int until = ticks + 4; ticks < until;)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            filedWhileComposing = filedFromTheBoard();
            return int(QDialog::Rejected);
        }};
        test::menuItem(program->mainWindow(), "KR1")->trigger();
        QCOMPARE(dialogsShown().size(), 1);
        QVERIFY(!filedWhileComposing);
        QTRY_VERIFY_WITH_TIMEOUT(filedFromTheBoard(), kTimeoutMs);
    }
};

QTEST_MAIN(AutoCallTest)
#include "AutoCallTest.moc"
