// mirview-call [--data-dir DIR] [--upload] [--summary]
//
// Calls the board as "最新未読の読み出し" does, without windows: the settings of DIR's
// MIRVIEW.INI, the upload file sent at the board's first prompt when --upload is given and the
// file exists, each progress text on standard error as a line of its own. Then files the
// capture as mirview-read does (JSON lines on standard output, or with --summary one object;
// Member.txt, Past$$$.Log when SaveToFile is on) and deletes it; a capture of which anything was
// not filed is kept, and standard error names it. SIGINT and SIGTERM end the call at once; what
// came in is filed all the same.
//
// Exit status: 0 the call completed; 1 the port could not be opened, the call failed, a file
// could not be read or written or not everything of the capture was filed; 2 a wrong command
// line; 128 + the signal when it was cancelled.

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
#include <optional>
#include <string>
#include <thread>

#include "core/board/CallScript.h"
#include "core/capture/ToolReading.h"
#include "core/compose/UploadFile.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "tools/common/ToolArguments.h"

namespace {

using namespace mirview;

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
    "Progress goes to standard error. SIGINT or SIGTERM ends the call; what came in\n"
    "is filed all the same.\n"
    "\n"
    "Exit status: 0 if the call completed, 1 if the port could not be opened, the\n"
    "call failed or not everything was filed (the capture is then kept), 2 for a\n"
    "wrong command line, 128 + the signal when cancelled.\n";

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
            if ((fds[0].revents & POLLIN) && ::read(signalFd_, &info, sizeof info) == sizeof info) {
                signal_ = static_cast<int>(info.ssi_signo);
                stop.request();
            }
        });
    }
    ~SignalWatch() {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(done_, &one, sizeof one);
        thread_.join();
        ::close(signalFd_);
        ::close(done_);
    }
    int signal() const { return signal_; }

private:
    int signalFd_ = -1;
    int done_ = -1;
    std::atomic<int> signal_{0};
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
    const bool uploadNow = upload && existsNoCase(uploadFileIn(read.upFile));
    const CallSettings call = callSettingsFor(read, uploadNow);
    if (std::optional<std::string> why = checkCallSettings(call)) {
        say("mirview-call: " + *why);
        return 1;
    }

    SerialLine line;
    if (!openCallPort(line, call.portName, static_cast<std::uint32_t>(call.baud))) {
        say(kPortOpenFailed);
        return 1;
    }
    CallOutcome outcome;
    int caught = 0;
    {
        SignalWatch watch(line.stop(), signals);
        StderrSink sink;
        outcome = runCallScript(line, call, sink);
        caught = watch.signal();
    }
    int status = 0;
    if (outcome.end == CallEnd::Failed) {
        say("mirview-call: " + outcome.message);
        status = 1;
    } else if (outcome.end == CallEnd::Cancelled) {
        status = 128 + (caught ? caught : SIGINT);
    }
    try {
        line.closeCapture();
    } catch (const FileError& e) {
        say(std::string("mirview-call: ") + e.what());
        status = status ? status : 1;
    }
    line.closePort();

    // A call that never got connected left no capture: there is nothing to file.
    const std::string capture = resolveNoCase(call.capturePath);
    if (!captureFileAt(capture)) return status;

    const bool saveToFile = settings.flag(SettingKey::SaveToFile, Reader::Start);
    // A capture of which anything was not filed is kept for a later reading.
    const std::string kept = "mirview-call: not everything was filed; the capture is kept: " + capture;
    if (!tool.read(capture, LoadMode::CallCapture, saveToFile)) {
        say(kept);
        return status ? status : 1;
    }
    removeNoCase(capture);
    if (!tool.finish()) status = status ? status : 1;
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
