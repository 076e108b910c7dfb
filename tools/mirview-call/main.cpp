// mirview-call [--data-dir DIR] [--upload] [--summary]
//
// Calls the board as "最新未読の読み出し" does, without windows: the settings of DIR's
// MIRVIEW.INI, the upload file sent at the board's first prompt when --upload is given and the
// file exists, each progress text on standard error as a line of its own. Then files the
// capture as mirview-read does (JSON lines on standard output, or with --summary one object;
// Member.txt, Past$$$.Log when SaveToFile is on) after keeping it in Calls/ of the program
// directory; when nothing or not everything was filed, standard error names the kept file.
// SIGINT and SIGTERM end the call at once (the TNC is hung up); what came in is filed all the
// same.
//
// Exit status: 0 the call completed; 1 the port or the AGW server could not be reached, the
// call failed, a file could not be read or written or not everything of the capture was
// filed; 2 a wrong command line; 3 a wait ran out of time; 4 the board could not be reached;
// 130 when cancelled by a signal.

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/board/CallScript.h"
#include "core/capture/KeptCalls.h"
#include "core/capture/ToolReading.h"
#include "core/compose/SentFile.h"
#include "core/compose/UploadFile.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "tools/common/ToolArguments.h"

namespace {

using namespace mirview;

// The status of a call ended by SIGINT or SIGTERM, as a shell reports an interrupted command.
constexpr int kCancelledStatus = 130;

constexpr const char* kUsage = "usage: mirview-call [--data-dir DIR] [--upload] [--summary]\n";
constexpr const char* kHelp =
    "Usage: mirview-call [OPTION]...\n"
    "Call the board as mirview's read-new command does, without windows, and file\n"
    "the capture.\n"
    "\n"
    "      --data-dir DIR  use the program directory DIR (by default mirview's)\n"
    "      --upload        send the upload file, when there is one, at the board's\n"
    "                      first prompt\n"
    "      --summary       print one object {\"filed\":N,\"mail\":M,\"members\":K} instead\n"
    "                      of one JSON line per filed article\n"
    "      --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "Progress goes to standard error. SIGINT or SIGTERM ends the call and hangs up\n"
    "the TNC; what came in is filed all the same. Every capture is kept in Calls/\n"
    "of the program directory, named by the call's date and time.\n"
    "\n"
    "Exit status:\n"
    "  0    the call completed\n"
    "  1    the port or the AGW server could not be reached, the call failed, or\n"
    "       not everything was filed\n"
    "  2    a wrong command line\n"
    "  3    a wait ran out of time (ConnectTimeout, SilenceTimeout)\n"
    "  4    the board could not be reached (a disconnect or retry-out while\n"
    "       connecting)\n"
    "  130  cancelled by SIGINT or SIGTERM\n";

void say(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

class StderrSink : public CallSink {
public:
    void progress(const std::string& text) override { say(text); }
    void finished(const CallOutcome&) override {}
};

// Turns SIGINT and SIGTERM into a stop request for the line, from a thread of its own, so the
// call itself never runs in a signal handler.
class SignalWatch {
public:
    SignalWatch(StopSignal& stop, const sigset_t& signals) : done_(::eventfd(0, EFD_CLOEXEC)) {
        signalFd_ = ::signalfd(-1, &signals, SFD_CLOEXEC);
        thread_ = std::thread([this, &stop] {
            pollfd fds[2] = {{signalFd_, POLLIN, 0}, {done_, POLLIN, 0}};
            while (::poll(fds, 2, -1) < 0) {}
            signalfd_siginfo info{};
            if ((fds[0].revents & POLLIN) && ::read(signalFd_, &info, sizeof info) == sizeof info) stop.request();
        });
    }
    ~SignalWatch() {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(done_, &one, sizeof one);
        thread_.join();
        ::close(signalFd_);
        ::close(done_);
    }

private:
    int signalFd_ = -1;
    int done_ = -1;
    std::thread thread_;
};

int run(int argc, char** argv) {
    ToolArguments arguments("mirview-call", kUsage, kHelp, {"--upload"}, false);
    if (std::optional<int> status = arguments.parse(argc, argv)) return *status;
    const bool upload = arguments.given("--upload");

    // Blocked before any thread starts, so that only the watch receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ToolReading tool("mirview-call", arguments.dataDir(), arguments.summary());
    ProgramState& state = tool.state();
    const SettingsFile settings(state.settingsPath());
    const Settings read = settings.read(Reader::BoardCall);
    bool uploadNow = false;
    try {
        uploadNow = upload && uploadFileHoldsBlocks(uploadFileIn(read.upFile));
    } catch (const FileError&) {
        // Sent all the same, so that the call says what is wrong with it.
        uploadNow = upload;
    }
    const CallSettings call = callSettingsFor(read, uploadNow);
    if (std::optional<std::string> why = checkCallSettings(call)) {
        say("mirview-call: " + *why);
        return 1;
    }

    SerialLine line;
    std::unique_ptr<BoardLink> link;
    try {
        link = openBoardLink(call, line);
    } catch (const LinkUnavailable& e) {
        say(e.what());
        return 1;
    }
    CaptureFile capture;
    CallOutcome outcome;
    const std::time_t started = std::time(nullptr);
    {
        SignalWatch watch(link->stop(), signals);
        StderrSink sink;
        outcome = runCallScript(*link, capture, call, sink);
    }
    int status = 0;
    switch (outcome.end) {
        case CallEnd::Completed:
            break;
        case CallEnd::Cancelled:
            status = kCancelledStatus;
            break;
        case CallEnd::Failed:
            status = 1;
            break;
        case CallEnd::TimedOut:
            status = 3;
            break;
        case CallEnd::Unreachable:
            status = 4;
            break;
    }
    if (!outcome.message.empty()) say("mirview-call: " + outcome.message);
    try {
        capture.close();
    } catch (const FileError& e) {
        say(std::string("mirview-call: ") + e.what());
        status = status ? status : 1;
    }
    link.reset();
    line.closePort();
    // The blocks the board answered are sent: they move out of the upload file into Sent.TXT.
    if (outcome.uploadDelivered) {
        try {
            moveSentBlocks(call.uploadFile, outcome.uploadSent);
        } catch (const FileError& e) {
            say(std::string("mirview-call: the sent blocks stay in the upload file: ") + e.what());
            status = status ? status : 1;
        }
    }

    // A call that never got connected left no capture: there is nothing to file.
    std::string kept = resolveNoCase(call.capturePath);
    if (!captureFileAt(kept)) return status;
    try {
        kept = keepCallCapture(kept, state.programDir, started);
    } catch (const FileError& e) {
        say(std::string("mirview-call: ") + e.what());
    }

    const bool saveToFile = settings.flag(SettingKey::SaveToFile, Reader::Start);
    if (!tool.read(kept, LoadMode::CallCapture, saveToFile)) {
        say("mirview-call: not everything was filed; the capture is kept: " + kept);
        return status ? status : 1;
    }
    const bool finished = tool.finish();
    if (tool.lastReading().filed == 0) say("mirview-call: nothing was filed; the capture is kept: " + kept);
    if (!finished) status = status ? status : 1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    static char buffer[1 << 20];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    int status = run(argc, argv);
    std::fflush(stdout);
    std::fflush(stderr);
    // The article table of a large capture is taken back by the system at once.
    std::_Exit(status);
}
