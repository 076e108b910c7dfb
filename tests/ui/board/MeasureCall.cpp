// Measures the board call; not a test. Over the serial TNC (a board on a pseudo-terminal) and over
// an AGW server (rbbs-sim --agw as a child process, or a scripted server on loopback TCP):
//   1. CPU time of the whole program while a call waits 10 s for a board that stays silent
//      (serial: through the window).
//   2. A cancel: the time from the stop request to the call's report that it hangs up (it has
//      stopped waiting, and the window closes its progress dialog), while it waits for the
//      connected notice, waits for a prompt, and is blocked in a write the board does not take;
//      and the time until the call has ended, the hang-up included, so the port is free again.
//   3. A time-out: a board that never prompts, with a silence limit of 1 s; the time from the
//      limit to the report that the call hangs up.
//   4. A board that sends 5 MB of articles as fast as the link carries them: every byte in the
//      capture, every article filed.
// Prints each figure with its goal; the exit status is 1 when one of them misses its goal.

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/MainWindow.h"
#include "core/board/AgwLink.h"
#include "core/board/CallScript.h"
#include "core/board/SerialLink.h"
#include "core/capture/CaptureReader.h"
#include "core/outline/ProgramState.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "tests/core/board/AgwTestSupport.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"
#include "tests/ui/board/CallWindowSetup.h"
#include "tests/ui/board/PtyBoard.h"
#include "ui/board/CallProgressDialog.h"
#include "ui/common/MainWindowParts.h"

using namespace mirview;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kReportGoalMs = 100.0;
// The hang-up waits at most kHangUpMs for the TNC's notice; closing the port comes on top.
constexpr double kPortFreeGoalMs = kHangUpMs + 100.0;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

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

// At least 5 MB of articles in the rooms SALON and INFO; `count` gets their number.
Bytes fiveMegabytesOfArticles(int& count) {
    Bytes articles;
    count = 0;
    while (articles.size() < 5 * 1024 * 1024) {
        ++count;
        articles += article(count % 2 ? "SALON" : "INFO", count, 20);
    }
    return articles;
}

// Notes when each progress text and the end of the call were reported.
class TimedSink : public CallSink {
public:
    void progress(const std::string& text) override {
        std::lock_guard lock(mutex_);
        reports_.push_back({text, Clock::now()});
        changed_.notify_all();
    }
    void finished(const CallOutcome&) override {
        std::lock_guard lock(mutex_);
        finishedAt_ = Clock::now();
        changed_.notify_all();
    }
    // Until `text` was reported or the call ended; false for the latter.
    bool waitFor(const std::string& text) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return reportedAt(text) || finishedAt_; });
        return reportedAt(text).has_value();
    }
    std::optional<Clock::time_point> timeOf(const std::string& text) {
        std::lock_guard lock(mutex_);
        return reportedAt(text);
    }
    std::optional<Clock::time_point> finishedAt() {
        std::lock_guard lock(mutex_);
        return finishedAt_;
    }

private:
    std::optional<Clock::time_point> reportedAt(const std::string& text) const {
        for (const auto& [reported, at] : reports_)
            if (reported == text) return at;
        return std::nullopt;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, Clock::time_point>> reports_;
    std::optional<Clock::time_point> finishedAt_;
};

// The call's script on a thread of its own, as the window's worker runs it.
class ScriptRun {
public:
    ScriptRun(BoardLink& link, const CallSettings& settings) : link_(link) {
        thread_ = std::thread([this, settings] {
            outcome_ = runCallScript(link_, capture_, settings, sink_);
            capture_.close();
            endedAt_ = Clock::now();
        });
    }
    ~ScriptRun() { stop(); }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    TimedSink& sink() { return sink_; }
    // Asks the call to give up and gives the moment it did.
    Clock::time_point requestStop() {
        const Clock::time_point at = Clock::now();
        link_.stop().request();
        return at;
    }
    // Waits until the script has returned and the capture is closed.
    void stop() {
        if (!thread_.joinable()) return;
        link_.stop().request();
        thread_.join();
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    const CallOutcome& outcome() const { return outcome_; }
    Clock::time_point endedAt() const { return endedAt_; }

private:
    BoardLink& link_;
    CaptureFile capture_;
    TimedSink sink_;
    CallOutcome outcome_;
    Clock::time_point endedAt_;
    std::thread thread_;
};

// Times of one cancel or time-out: until the hang-up was reported (empty when it never was) and
// until the call had ended.
struct EndTimes {
    std::optional<double> reportMs;
    double endMs = 0;
};

// Cancels the call once it has been in the state `ready` tells for 200 ms.
EndTimes cancelOnce(BoardLink& link, const CallSettings& settings, const std::function<bool(TimedSink&)>& ready) {
    ScriptRun run(link, settings);
    while (!ready(run.sink()) && !run.sink().finishedAt()) ::usleep(1000);
    ::usleep(200000);  // well inside the wait or the write
    const Clock::time_point stopAt = run.requestStop();
    run.join();
    EndTimes times;
    if (std::optional<Clock::time_point> at = run.sink().timeOf(kCallHangingUp))
        times.reportMs = msBetween(stopAt, *at);
    times.endMs = msBetween(stopAt, run.endedAt());
    return times;
}

// Runs a call that should time out after the silence limit of 1 s, waiting for a prompt.
EndTimes timeOutOnce(BoardLink& link, CallSettings settings) {
    settings.silenceTimeout = 1;
    ScriptRun run(link, settings);
    run.join();
    EndTimes times;
    // The wait for the prompt starts right after the connect is reported, and its silence
    // limit restarts with every byte that comes later: the limit runs out at the earliest 1 s
    // after that report.
    const std::optional<Clock::time_point> connected = run.sink().timeOf(kCallConnected);
    const std::optional<Clock::time_point> hangingUp = run.sink().timeOf(kCallHangingUp);
    if (connected && hangingUp && run.outcome().end == CallEnd::TimedOut)
        times.reportMs = msBetween(*connected + std::chrono::seconds(1), *hangingUp);
    if (connected) times.endMs = msBetween(*connected + std::chrono::seconds(1), run.endedAt());
    return times;
}

// Prints the worst and median of the reports and of the ends; false when either misses.
bool printEndTimes(const std::string& what, std::vector<EndTimes> runs, double reportGoalMs) {
    std::vector<double> reports;
    std::vector<double> ends;
    bool everyReport = true;
    for (const EndTimes& run : runs) {
        if (run.reportMs)
            reports.push_back(*run.reportMs);
        else
            everyReport = false;
        ends.push_back(run.endMs);
    }
    std::sort(reports.begin(), reports.end());
    std::sort(ends.begin(), ends.end());
    const bool reportOk = everyReport && !reports.empty() && reports.back() <= reportGoalMs;
    const bool endOk = ends.back() <= kPortFreeGoalMs;
    if (reports.empty())
        std::printf("%s: the hang-up was never reported %s\n", what.c_str(), verdict(false));
    else
        std::printf("%s: hang-up reported after median %.2f ms, worst %.2f ms of %zu%s (goal <= %.0f ms) %s\n",
                    what.c_str(), reports[reports.size() / 2], reports.back(), runs.size(),
                    everyReport ? "" : ", missing in some", reportGoalMs, verdict(reportOk));
    std::printf("%s: call ended, port free, after median %.2f ms, worst %.2f ms of %zu (goal <= %.0f ms) %s\n",
                what.c_str(), ends[ends.size() / 2], ends.back(), runs.size(), kPortFreeGoalMs, verdict(endOk));
    return reportOk && endOk;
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
    // The call, until its capture is filed: that comes once the worker has ended, after the
    // progress window has closed.
    void callBoard() {
        window->call->callBoard();
        QElapsedTimer waited;
        waited.start();
        while (window->call->running() && waited.elapsed() < 60000) QTest::qWait(5);
    }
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
        "serial, silent board: CPU time of the program over 10 s of waiting for a prompt: %.3f s (goal <= 0.050 s) "
        "%s\n",
        cpu, verdict(ok));
    return ok;
}

// A call over the serial TNC on the board's terminal, capturing into `capture`.
CallSettings serialSettings(const std::string& capture, const std::string& upload) {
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
    return settings;
}

// One call over a fresh board on a terminal, opened as a call opens its port.
template <typename Run>
EndTimes overSerial(const test::PtyBoard& board, Run run) {
    SerialLine line;
    openCallPort(line, board.path(), 19200);
    SerialLink link(line);
    return run(link);
}

bool serialCancel() {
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
        std::vector<EndTimes> runs;
        for (int i = 0; i < 20; ++i) {
            test::PtyBoard board(stage.script);
            runs.push_back(overSerial(board, [&](BoardLink& link) {
                return cancelOnce(link, serialSettings(capture, stage.upload ? upload : std::string()),
                                  [&](TimedSink&) { return stage.ready(board); });
            }));
            std::filesystem::remove(capture);
        }
        ok = printEndTimes(std::string("serial, cancel ") + stage.name, runs, kReportGoalMs) && ok;
    }
    return ok;
}

bool serialTimeOut() {
    test::TempDir dir;
    const std::string capture = dir.file("log.$$$");
    test::PtyBoard::Script script;
    script.greeting = " QQ0RBS\r\n";
    script.promptAfterGreeting = false;
    std::vector<EndTimes> runs;
    for (int i = 0; i < 10; ++i) {
        test::PtyBoard board(script);
        runs.push_back(
            overSerial(board, [&](BoardLink& link) { return timeOutOnce(link, serialSettings(capture, "")); }));
        std::filesystem::remove(capture);
    }
    return printEndTimes("serial, time-out of 1 s waiting for a prompt, beyond the limit", runs, kReportGoalMs);
}

bool serialLoadedBoard() {
    test::PtyBoard::Script script;
    int count = 0;
    script.articles = fiveMegabytesOfArticles(count);
    test::PtyBoard board(script);
    Setup setup(board.path());
    // The capture is moved to Calls/ once filed; a second name for the same file keeps it to
    // compare.
    const std::string capture = setup.home.workDir() + "log.$$$";
    const std::string kept = setup.home.workDir() + "kept.$$$";
    writeFileAtomic(capture, "");
    std::filesystem::create_hard_link(capture, kept);

    setup.prompter.dialogs = {[](QDialog&) { return int(QDialog::Accepted); }, [](QDialog& d) { return d.exec(); }};
    QElapsedTimer clock;
    clock.start();
    setup.callBoard();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    // The capture ends with the whole disconnected line, through its CR.
    Bytes expected = board.sentAfterNotice();
    std::size_t end = expected.find(kDisconnectedNotice);
    if (end != Bytes::npos) end = expected.find_first_of("\r\n", end);
    if (end != Bytes::npos) expected.resize(end + 1);
    const Bytes got = readFileBytes(kept).value_or("");
    const bool bytesOk = end != Bytes::npos && got == expected;
    const bool filedOk = setup.filed() == count;
    const bool ok = bytesOk && filedOk && !existsNoCase(capture);
    std::printf(
        "serial, 5 MB board: %zu bytes sent after the connected notice, %zu in the capture, %s; %d of %d articles "
        "filed; call and filing %.2f s (goal: every byte, every article) %s\n",
        expected.size(), got.size(), bytesOk ? "identical" : "DIFFERENT", setup.filed(), count, seconds, verdict(ok));
    return ok;
}

// A call over the AGW server on the loopback port, as the program makes it with default
// settings and the user's callsign JA1ABC.
CallSettings agwSettings(const test::TempDir& dir, int port) {
    Settings values = SettingsFile(dir.file("MIRVIEW.INI")).read(Reader::BoardCall);
    values.callSign = "JA1ABC";
    values.tmpDir = dir.path();
    values.upFile = dir.path();
    values.call.link = "agw";
    values.call.agwPort = port;
    return callSettingsFor(values, false);
}

// rbbs-sim as an AGW server whose board never says a word after the connect.
struct SilentAgwBoard {
    test::TempDir dir;
    test::AgwSimulator sim{dir.file("board"), {"--mycall", "JA1ABC", "--agw-silent"}};
    bool started() const { return sim.port() > 0; }
    CallSettings settings() const { return agwSettings(dir, sim.port()); }
};

bool agwSilentBoard() {
    SilentAgwBoard board;
    if (!board.started()) {
        std::printf("AGW, silent board: rbbs-sim --agw did not start %s\n", verdict(false));
        return false;
    }
    AgwLink link("127.0.0.1", board.sim.port(), 0);
    ScriptRun run(link, board.settings());
    const bool connected = run.sink().waitFor(kCallConnected);
    ::usleep(200000);  // inside the wait for the prompt
    const double cpuAtStart = cpuSeconds();
    ::sleep(10);
    const double cpu = cpuSeconds() - cpuAtStart;
    const bool waiting = !run.sink().finishedAt();
    run.stop();
    const bool ok = connected && waiting && cpu <= 0.05;
    std::printf(
        "AGW, silent board: CPU time of the program over 10 s of waiting for a prompt: %.3f s%s (goal <= "
        "0.050 s) %s\n",
        cpu, connected && waiting ? "" : ", but the call was not waiting", verdict(ok));
    return ok;
}

bool agwCancel() {
    SilentAgwBoard board;
    if (!board.started()) return false;
    std::vector<EndTimes> runs;
    for (int i = 0; i < 20; ++i) {
        AgwLink link("127.0.0.1", board.sim.port(), 0);
        runs.push_back(cancelOnce(link, board.settings(),
                                  [](TimedSink& sink) { return sink.timeOf(kCallConnected).has_value(); }));
        std::filesystem::remove(board.dir.file(kCaptureFileName));
    }
    return printEndTimes("AGW, cancel waiting for a prompt", runs, kReportGoalMs);
}

bool agwTimeOut() {
    SilentAgwBoard board;
    if (!board.started()) return false;
    std::vector<EndTimes> runs;
    for (int i = 0; i < 10; ++i) {
        AgwLink link("127.0.0.1", board.sim.port(), 0);
        runs.push_back(timeOutOnce(link, board.settings()));
        std::filesystem::remove(board.dir.file(kCaptureFileName));
    }
    return printEndTimes("AGW, time-out of 1 s waiting for a prompt, beyond the limit", runs, kReportGoalMs);
}

// The board's side of a call over AGW: its prompt after the connect, and an answer to each of
// the call's lines; `articles` answers the read command, in data frames of at most `frameSize`.
// Keeps every session byte it sent.
class LoadedAgwBoard {
public:
    LoadedAgwBoard(Bytes articles, std::size_t frameSize) : articles_(std::move(articles)), frameSize_(frameSize) {}

    void play(test::AgwPeer& peer) {
        peer.acceptCall();
        say(peer, "Welcome to the test board\r\n" + kPrompt);
        Bytes pending;
        while (std::optional<AgwFrame> frame = peer.read()) {
            if (frame->kind != 'D') continue;
            pending += frame->data;
            for (std::size_t cr; (cr = pending.find('\r')) != Bytes::npos;) {
                const Bytes line = pending.substr(0, cr);
                pending.erase(0, cr + 1);
                if (line == "N1") {
                    say(peer, "\r\n" + kPrompt);
                } else if (line == "RN0") {
                    say(peer, "\r\n" + articles_ + kPrompt);
                } else if (line == "B") {
                    say(peer, "\r\n73!\r\n");
                    peer.send('d', Bytes("*** DISCONNECTED From Station QQ0RBS\r\0", 38));
                    sent_ += "*** DISCONNECTED From Station QQ0RBS\r";
                }
            }
        }
    }
    // What the call should have captured: the server's lines as the link gives them, and every
    // byte in between.
    const Bytes& sent() const { return sent_; }

private:
    inline static const Bytes kPrompt = "SALON>";

    void say(test::AgwPeer& peer, const Bytes& text) {
        for (std::size_t at = 0; at < text.size(); at += frameSize_) peer.send('D', text.substr(at, frameSize_));
        sent_ += text;
    }

    Bytes articles_;
    std::size_t frameSize_;
    Bytes sent_ = "*** CONNECTED With Station QQ0RBS\r";
};

bool agwLoadedBoard() {
    test::TempDir dir;
    int count = 0;
    LoadedAgwBoard board(fiveMegabytesOfArticles(count), 256);
    test::ScriptedAgwServer server([&](test::AgwPeer& peer) { board.play(peer); });
    CallOutcome outcome;
    const Clock::time_point start = Clock::now();
    {
        AgwLink link("127.0.0.1", server.port(), 0);
        ScriptRun run(link, agwSettings(dir, server.port()));
        run.join();
        outcome = run.outcome();
    }
    const double callSeconds = msBetween(start, Clock::now()) / 1000;
    server.join();

    const std::string capture = dir.file(kCaptureFileName);
    const Bytes got = readFileBytes(capture).value_or("");
    const bool bytesOk = outcome.end == CallEnd::Completed && got == board.sent();

    ProgramState state;
    state.programDir = dir.path();
    state.roomNames() = defaultRoomList();
    buildTopLevel(state);
    CaptureReader reader(state);
    const Clock::time_point filing = Clock::now();
    const int filed = reader.readFile(capture, LoadMode::CallCapture, false).filed;
    const double filingSeconds = msBetween(filing, Clock::now()) / 1000;
    const bool ok = bytesOk && filed == count;
    std::printf(
        "AGW, 5 MB board in data frames of 256 bytes: %zu bytes from the connected line through the disconnected "
        "line, %zu in the capture, %s%s; %d of %d articles filed; call %.2f s, filing %.2f s (goal: every byte, every "
        "article) %s\n",
        board.sent().size(), got.size(), got == board.sent() ? "identical" : "DIFFERENT",
        outcome.end == CallEnd::Completed ? "" : (", the call did not complete: " + outcome.message).c_str(), filed,
        count, callSeconds, filingSeconds, verdict(ok));
    return ok;
}

// rbbs-sim is found where MIRVIEW_TEST_TOOLS says, else in the build tree this program is in.
void findTools() {
    if (std::getenv("MIRVIEW_TEST_TOOLS")) return;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) ::setenv("MIRVIEW_TEST_TOOLS", (self.parent_path() / "../../tools").c_str(), 1);
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    findTools();
    bool ok = true;
    ok = silentBoard() && ok;
    ok = serialCancel() && ok;
    ok = serialTimeOut() && ok;
    ok = serialLoadedBoard() && ok;
    ok = agwSilentBoard() && ok;
    ok = agwCancel() && ok;
    ok = agwTimeOut() && ok;
    ok = agwLoadedBoard() && ok;
    return ok ? 0 : 1;
}
