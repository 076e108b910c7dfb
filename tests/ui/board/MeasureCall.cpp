// Measures the board call in the window against a board on a pseudo-terminal; not a test.
//   1. CPU time of the whole program while a call waits 10 s for a board that stays silent.
//   2. Time from a cancel to the end of the worker, while it waits for the connected notice,
//      waits for a prompt, and is blocked in a write the board does not take.
//   3. A board that sends 5 MB of articles as fast as the terminal carries them: every byte in
//      the capture, every article filed.
// Prints the figures; the exit status is 1 when one of them misses its goal.

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/MainWindow.h"
#include "core/board/SerialLink.h"
#include "core/settings/Settings.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"
#include "tests/ui/board/CallWindowSetup.h"
#include "tests/ui/board/PtyBoard.h"
#include "ui/board/CallProgressDialog.h"
#include "ui/board/CallWorker.h"
#include "ui/common/MainWindowParts.h"

using namespace mirview;

namespace {

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Bytes article(const Bytes& room, int number, int lines) {
    Bytes body;
    for (int i = 0; i < lines; ++i) {
        // Shift-JIS text, as a board carries it: "アイウエオ" and digits.
        char line[96];
        std::snprintf(
            line, sizeof line,
            "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49 line %03d of article %05d ..............................", i,
            number);
        body += line;
        body += "\r\n";
    }
    char head[128];
    std::snprintf(head, sizeof head, "[%s %04d] QQ%dABC 12/20 21:05      %4zu Article %d of the load\r\n", room.c_str(),
                  number % 10000, number % 10, body.size(), number);
    return head + body + "-----\r\n";
}

// The program as the user has it, set up in a fresh program directory for one board.
struct Setup {
    test::CallHome home;
    test::ScriptedPrompter prompter;
    Settings live;
    std::unique_ptr<test::CallWindow> window;

    explicit Setup(const std::string& port) {
        home.writeSettings(port);
        window = std::make_unique<test::CallWindow>(prompter, live);
    }
    void callBoard() { window->call->callBoard(); }
    int filed() const {
        const ProgramState& state = window->form->state();
        int n = 0;
        for (NodeId top : state.outline.topLevel()) n += static_cast<int>(state.outline.node(top).children.size());
        return n;
    }
};

bool silentBoard() {
    test::PtyBoard::Script script;
    script.greeting = " QQ0RBS\r\n";
    script.promptAfterGreeting = false;
    test::PtyBoard board(script);
    Setup setup(board.path());
    double cpuAtStart = 0;
    double cpuAtEnd = 0;
    setup.prompter.dialogs = {[](QDialog&) { return int(QDialog::Accepted); },
                              [&](QDialog& d) {
                                  auto& term = static_cast<CallProgressDialog&>(d);
                                  QObject::connect(&term, &CallProgressDialog::progressShown, &term,
                                                   [&](const QString& text) {
                                                       if (text != QStringLiteral("コネクトしました。")) return;
                                                       cpuAtStart = cpuSeconds();
                                                       QTimer::singleShot(10000, &term, [&] {
                                                           cpuAtEnd = cpuSeconds();
                                                           QTest::mouseClick(term.cancelButton(), Qt::LeftButton);
                                                       });
                                                   });
                                  return d.exec();
                              }};
    setup.callBoard();
    const double cpu = cpuAtEnd - cpuAtStart;
    const bool ok = cpuAtEnd > 0 && cpu <= 0.05;
    std::printf(
        "silent board: CPU time of the program over 10 s of waiting for a prompt: %.3f s (goal <= 0.050 s) %s\n", cpu,
        ok ? "ok" : "MISSED");
    return ok;
}

// The worker alone: started over a configured port, stopped once `ready` holds.
double cancelLatencyMs(test::PtyBoard& board, const std::string& upload, const std::function<bool()>& ready,
                       const std::string& capture) {
    test::ScriptedPrompter prompter;
    MainWindow form(prompter);
    CallProgressDialog term(form.parts(), &form);
    SerialLine line;
    openCallPort(line, board.path(), 19200);
    SerialLink link(line);
    CaptureFile captureFile;
    CallWorker worker(term);
    CallSettings settings;
    settings.boardCall = "QQ0RBS";
    settings.prompt = "SALON>";
    settings.listNew = "N1";
    settings.readNew = "RN0";
    settings.quit = "B";
    settings.connectedNotice = "*** CONNECTED to";
    settings.disconnectCommand = "D";
    settings.capturePath = capture;
    settings.uploadFile = upload;
    worker.start(link, captureFile, settings, term.beginCall());
    while (!ready()) ::usleep(1000);
    ::usleep(200000);  // well inside the wait or the write
    QElapsedTimer clock;
    clock.start();
    worker.stop();
    worker.wait();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    captureFile.close();
    std::filesystem::remove(capture);
    return ms;
}

bool cancelLatency() {
    test::TempDir dir;
    const std::string capture = dir.file("log.$$$");
    const std::string upload = dir.file("UpFile.TXT");
    Bytes big;
    while (big.size() < 512 * 1024) big += "W SALON\r\nA long message that the board never takes\r\n.\r\n";
    writeFileAtomic(upload, big);

    struct Stage {
        const char* name;
        test::PtyBoard::Script script;
        bool upload;
        std::function<bool(const test::PtyBoard&)> ready;
    };
    test::PtyBoard::Script notice;
    notice.connects = false;
    test::PtyBoard::Script prompt;
    prompt.promptAfterList = false;
    test::PtyBoard::Script write;
    write.deafAfterNotice = true;
    auto tookLine = [](const Bytes& text) {
        return [text](const test::PtyBoard& b) { return b.received().find(text) != Bytes::npos; };
    };
    const Stage stages[] = {
        {"waiting for the connected notice", notice, false, tookLine("C QQ0RBS\r\r")},
        {"waiting for a prompt", prompt, false, tookLine("N1\r\r")},
        {"blocked in a write the board does not take", write, true,
         [](const test::PtyBoard& b) { return b.connected(); }},
    };
    bool ok = true;
    for (const Stage& stage : stages) {
        std::vector<double> times;
        for (int i = 0; i < 20; ++i) {
            test::PtyBoard board(stage.script);
            times.push_back(cancelLatencyMs(
                board, stage.upload ? upload : std::string(), [&] { return stage.ready(board); }, capture));
        }
        std::sort(times.begin(), times.end());
        const bool stageOk = times.back() <= 100.0;
        ok = ok && stageOk;
        std::printf("cancel %s: median %.2f ms, worst %.2f ms of 20 (goal <= 100 ms) %s\n", stage.name,
                    times[times.size() / 2], times.back(), stageOk ? "ok" : "MISSED");
    }
    return ok;
}

bool loadedBoard() {
    test::PtyBoard::Script script;
    int count = 0;
    while (script.articles.size() < 5 * 1024 * 1024) {
        ++count;
        script.articles += article(count % 2 ? "SALON" : "INFO", count, 20);
    }
    test::PtyBoard board(script);
    Setup setup(board.path());
    // The capture is deleted once filed; a second name for the same file keeps it to compare.
    const std::string capture = setup.home.workDir() + "log.$$$";
    const std::string kept = setup.home.workDir() + "kept.$$$";
    writeFileAtomic(capture, "");
    std::filesystem::create_hard_link(capture, kept);

    setup.prompter.dialogs = {[](QDialog&) { return int(QDialog::Accepted); }, [](QDialog& d) { return d.exec(); }};
    QElapsedTimer clock;
    clock.start();
    setup.callBoard();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    Bytes expected = board.sentAfterNotice();
    const std::size_t end = expected.find("*** DISCONNECTED");
    if (end != Bytes::npos) expected.resize(end + 16);
    const Bytes got = readFileBytes(kept).value_or("");
    const bool bytesOk = end != Bytes::npos && got == expected;
    const bool filedOk = setup.filed() == count;
    std::printf(
        "5 MB board: %zu bytes sent after the connected notice, %zu in the capture, %s; %d of %d articles filed; "
        "call and filing %.2f s %s\n",
        expected.size(), got.size(), bytesOk ? "identical" : "DIFFERENT", setup.filed(), count, seconds,
        bytesOk && filedOk ? "ok" : "MISSED");
    return bytesOk && filedOk && !existsNoCase(capture);
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bool ok = true;
    ok = silentBoard() && ok;
    ok = cancelLatency() && ok;
    ok = loadedBoard() && ok;
    return ok ? 0 : 1;
}
