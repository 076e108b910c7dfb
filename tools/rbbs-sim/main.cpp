// rbbs-sim: a TNC-2 style TNC and a board behind it, on a pseudo-terminal. Prints the path of
// the terminal to open (and links it when asked), then serves one call after another until
// SIGINT or SIGTERM. With --agw it is an AGW server on the loopback address instead.

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include "tools/common/ToolArguments.h"
#include "tools/rbbs-sim/AgwServer.h"
#include "tools/rbbs-sim/Board.h"

namespace {

// Appended to the message for an unknown option or a missing value, and so printed on standard
// error.
const char* kUsage =
    "usage: rbbs-sim [--link PATH] [--state DIR] [--mycall CALL] [--board-call CALL]\n"
    "                [--prompt TEXT] [--list-command CMD] [--read-command CMD] [--quit-command CMD]\n"
    "                [--rooms A,B,...] [--prompt-on-empty] [--no-prompt] [--no-connect]\n"
    "                [--nul] [--cr-only] [--ctrl-z] [--connect-delay MS] [--fill BYTES]\n"
    "                [--agw PORT [--agw-refuse-register] [--agw-refuse-connect]\n"
    "                 [--agw-retry-out MS] [--agw-silent] [--agw-drop-after BYTES]]\n"
    "  --ctrl-z  send a Ctrl-Z (0x1A) at the end of the first body line of the first article\n"
    "            that each read-new command sends; the article's declared size counts it\n";

// The defaults named here are typed by hand. They repeat those of rbbs::Options and the connect
// delay in main() and have to be changed together with them.
const char* kHelp =
    "Usage: rbbs-sim [OPTION]...\n"
    "Serve a TNC-2 style TNC and a board behind it on a pseudo-terminal, one call\n"
    "after another, until SIGINT or SIGTERM. Prints the path of the terminal to open.\n"
    "\n"
    "      --link PATH          also make PATH a symbolic link to the terminal\n"
    "      --state DIR          keep the board's rooms and articles in DIR\n"
    "                           (default ~/.local/share/mirview/rbbs-sim)\n"
    "      --mycall CALL        the calling station, whose mailbox is read with the\n"
    "                           rooms (JA1+++)\n"
    "      --board-call CALL    the board's callsign (QQ0RBS)\n"
    "      --prompt TEXT        the board's prompt (SALON>)\n"
    "      --list-command CMD   the command that lists the new articles (N1)\n"
    "      --read-command CMD   the command that reads the new articles (RN0)\n"
    "      --quit-command CMD   the command that ends the call (B)\n"
    "      --rooms A,B,...      the board's rooms (by default nine, SALON first)\n"
    "      --prompt-on-empty    print the prompt again for an empty line\n"
    "      --no-prompt          never print the prompt\n"
    "      --no-connect         leave the connect command unanswered\n"
    "      --nul                send a NUL after every line end and in every prompt\n"
    "      --cr-only            end lines with CR alone instead of CR LF\n"
    "      --ctrl-z             send a Ctrl-Z (0x1A) at the end of the first body\n"
    "                           line of the first article that each read-new\n"
    "                           command sends; the article's declared size counts it\n"
    "      --connect-delay MS   answer a connect after MS milliseconds (200)\n"
    "      --fill BYTES         add unread articles of about BYTES bytes at start\n"
    "      --agw PORT           be an AGW server on 127.0.0.1:PORT (0: any free port)\n"
    "                           instead of the terminal: print \"agw 127.0.0.1:N\",\n"
    "                           then a line \"connect FROM TO [via A,B]\" for each\n"
    "                           connect; the board's callsign connects to the board\n"
    "      --agw-refuse-register  refuse every callsign's registration\n"
    "      --agw-refuse-connect   answer a connect with a disconnect at once\n"
    "      --agw-retry-out MS   end a connect in a retry-out after MS milliseconds\n"
    "      --agw-silent         connect, and let the board say nothing\n"
    "      --agw-drop-after BYTES  close the client's socket once BYTES bytes of\n"
    "                           the session went out\n"
    "  -h, --help               display this help and exit\n"
    "      --version            output version information and exit\n"
    "\n"
    "Exit status: 0 when ended by a signal, 1 when the terminal or the AGW socket\n"
    "could not be polled, 2 for a wrong command line or a terminal, AGW port or\n"
    "state directory that cannot be set up.\n";

// Ends the program with status 2, which the help text gives to a wrong command line and to failed
// setup. Callers rely on it not returning.
[[noreturn]] void fail(const std::string& what) {
    std::cerr << "rbbs-sim: " << what << "\n";
    std::exit(2);
}

// Empty parts are dropped: "SALON,,QA," gives SALON and QA, and an empty string gives no rooms at
// all.
std::vector<std::string> splitComma(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = s.find(',', start);
        std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) out.push_back(part);
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// Raw mode turns off echo, the translation of CR to LF and the signal keys. The board needs this:
// it ends lines at CR and has to receive Ctrl-C as the byte 0x03. A descriptor that is no terminal
// is left alone.
void makeRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return;
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
}

}  // namespace

int main(int argc, char** argv) {
    rbbs::Options options;
    std::string link;
    std::string stateDir;
    int connectDelayMs = 200;
    std::optional<rbbs::AgwOptions> agw;
    // Kept apart from agw so that the fault options may stand before or after --agw on the command
    // line. The port is added once parsing is done; without --agw these settings go unused.
    rbbs::AgwOptions agwFaults;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. Whatever follows is taken, even if it starts with dashes.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail(a + " needs a value\n" + kUsage);
            return argv[++i];
        };
        if (a == "--link")
            link = value();
        else if (a == "--state")
            stateDir = value();
        else if (a == "--mycall")
            options.myCall = value();
        else if (a == "--board-call")
            options.boardCall = value();
        else if (a == "--prompt")
            options.prompt = value();
        else if (a == "--list-command")
            options.listCommand = value();
        else if (a == "--read-command")
            options.readCommand = value();
        else if (a == "--quit-command")
            options.quitCommand = value();
        else if (a == "--rooms")
            options.rooms = splitComma(value());
        else if (a == "--prompt-on-empty")
            options.promptOnEmpty = true;
        else if (a == "--no-prompt")
            options.withholdPrompt = true;
        else if (a == "--no-connect")
            options.neverConnect = true;
        else if (a == "--nul")
            options.nulBytes = true;
        else if (a == "--cr-only")
            options.crOnly = true;
        else if (a == "--ctrl-z")
            options.ctrlZ = true;
        else if (a == "--connect-delay")
            connectDelayMs = std::atoi(value().c_str());
        else if (a == "--fill")
            options.fillBytes = std::atol(value().c_str());
        else if (a == "--agw") {
            // Having a value is what selects the AGW server further down; of its fields, just the
            // port is used.
            agw.emplace();
            agw->port = std::atoi(value().c_str());
            if (agw->port < 0 || agw->port > 65535) fail("--agw needs a TCP port from 0 to 65535");
        } else if (a == "--agw-refuse-register")
            agwFaults.refuseRegister = true;
        else if (a == "--agw-refuse-connect")
            agwFaults.refuseConnect = true;
        else if (a == "--agw-retry-out")
            agwFaults.retryOutMs = std::atoi(value().c_str());
        else if (a == "--agw-silent")
            agwFaults.silent = true;
        else if (a == "--agw-drop-after")
            agwFaults.dropAfterBytes = std::atol(value().c_str());
        else if (a == "--help" || a == "-h") {
            // Help and version return during parsing, before the state directory or a terminal is
            // touched.
            std::cout << kHelp;
            return 0;
        } else if (a == "--version") {
            std::cout << mirview::versionText("rbbs-sim");
            return 0;
        } else
            fail("unknown option " + a + "\n" + kUsage);
    }
    // An empty --state value counts as none given, so the string is never empty when its last
    // character is looked at below.
    if (stateDir.empty()) {
        const char* home = std::getenv("HOME");
        stateDir = std::string(home ? home : "/tmp") + "/.local/share/mirview/rbbs-sim";
    }
    // The board joins names to this string directly, as in stateDir + "READ.TXT", so the slash has
    // to be there.
    if (stateDir.back() != '/') stateDir += '/';
    options.stateDir = stateDir;
    // A board that sends no prompt is asked for with --no-prompt instead.
    if (options.prompt.empty()) fail("the prompt must not be empty");

    // The board gets a copy of the options, which the AGW branch still needs. That branch uses
    // this board for prepare() alone, so the seeding and the fill happen before either kind of
    // service starts.
    rbbs::Board board(options);
    try {
        board.prepare();
    } catch (const std::exception& e) {
        // A state directory that cannot be written ends the program here, before a terminal path
        // or port is announced.
        fail(e.what());
    }
    if (agw) {
        agwFaults.port = agw->port;
        return rbbs::serveAgw(options, agwFaults);
    }

    // O_NOCTTY keeps the new terminal from becoming this program's controlling terminal.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        fail(std::string("posix_openpt: ") + std::strerror(errno));
    const char* slaveName = ::ptsname(master);
    if (!slaveName) fail("ptsname failed");
    // Copied at once, because ptsname() returns a buffer that a later call may overwrite.
    const std::string slavePath = slaveName;
    // Held open so that a caller hanging up does not hang up the master: the next call opens
    // the same terminal again.
    int keep = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keep < 0) fail("cannot open " + slavePath);
    // The settings belong to the terminal and not to this descriptor, so a program that opens the
    // path finds it raw already.
    makeRaw(keep);
    // A caller that ends without giving the terminal back (killed while it held it for itself)
    // would leave it exclusive while this program keeps it open: every close clears that.
    int closes = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // IN_CLOSE_WRITE reports the close of a descriptor that was open for writing, as a caller's
    // is.
    if (closes >= 0 && ::inotify_add_watch(closes, slavePath.c_str(), IN_CLOSE_WRITE) < 0) {
        ::close(closes);
        // Without the watch the simulator still runs: poll() skips a negative descriptor, and the
        // exclusive flag is then not cleared.
        closes = -1;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    if (!link.empty()) {
        struct stat st {};
        // lstat() looks at the link itself, so one left behind by an earlier run is found and
        // replaced even if its terminal is gone. Anything but a symbolic link is left in place and
        // ends the program.
        if (::lstat(link.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) fail(link + " exists and is no symbolic link");
            ::unlink(link.c_str());
        }
        if (::symlink(slavePath.c_str(), link.c_str()) != 0) fail("cannot link " + link + ": " + std::strerror(errno));
    }
    // Printed after the link exists, and flushed, so that a program waiting on this line can open
    // either path right away.
    std::cout << slavePath << std::endl;

    // The signals are blocked and read through a descriptor, so they arrive in the same poll() as
    // the terminal and the loop can end in order. SIGHUP ends it too.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    ::sigprocmask(SIG_BLOCK, &signals, nullptr);
    int sigfd = ::signalfd(-1, &signals, SFD_CLOEXEC);
    ::signal(SIGPIPE, SIG_IGN);

    // Output the terminal has not taken yet. The master does not block, so a slow or absent reader
    // leaves bytes here instead of stopping the loop.
    std::string pending;
    int status = 0;
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> connectAt;
    for (;;) {
        // Fetched before the poll is set up, because whether to wait for POLLOUT depends on it.
        pending += board.takeOutput();
        // The deadline is set once per connect; input that arrives meanwhile does not push it
        // back. If the caller gives up with "D", the pending state is gone and the next line drops
        // the deadline.
        if (board.connectPending() && !connectAt) connectAt = Clock::now() + std::chrono::milliseconds(connectDelayMs);
        if (!board.connectPending()) connectAt.reset();
        // POLLOUT is asked for just while there is something to write. A terminal with room is
        // writable at once, and the loop would otherwise spin.
        pollfd fds[3] = {{master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0},
                         {sigfd, POLLIN, 0},
                         {closes, POLLIN, 0}};
        // Without a connect under way the wait has no limit.
        int timeout = -1;
        if (connectAt) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*connectAt - Clock::now()).count();
            // With a delay of 200 ms and 50 ms gone, this waits 150. A remainder below one
            // millisecond is cut to 0, so the loop goes round a few times until the deadline has
            // passed.
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        int n = ::poll(fds, 3, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            status = 1;
            break;
        }
        // A signal comes before the other events; output still pending is dropped.
        if (fds[1].revents) break;
        if (fds[2].revents & POLLIN) {
            char events[4096];
            // Reads until the queue is empty, or poll() would report the same events again. How
            // many closes there were does not matter, since clearing the flag once covers them.
            while (::read(closes, events, sizeof events) > 0) {}
            ::ioctl(keep, TIOCNXCL);
        }
        if (connectAt && Clock::now() >= *connectAt) {
            board.completeConnect();
            // Back to the top, so that the greeting is fetched before the next wait. Input that is
            // ready stays in the terminal and is read on the next round.
            continue;
        }
        if (fds[0].revents & POLLIN) {
            char buf[4096];
            ssize_t got = ::read(master, buf, sizeof buf);
            if (got > 0) {
                std::string data(buf, static_cast<std::size_t>(got));
                // The TNC's command-mode key throws away what was still to go out.
                if (data.find('\x03') != std::string::npos) pending.clear();
                try {
                    board.feed(data);
                } catch (const std::exception& e) {
                    std::cerr << "rbbs-sim: " << e.what() << "\n";
                }
            }
        }
        // pending is checked again because the read above may have emptied it since the poll was
        // set up.
        if (!pending.empty() && (fds[0].revents & POLLOUT)) {
            ssize_t put = ::write(master, pending.data(), pending.size());
            // A write may take part of the bytes; the rest stays in front for the next round.
            if (put > 0) pending.erase(0, static_cast<std::size_t>(put));
        }
    }
    // Reached after a signal and after a failed poll alike, so neither leaves a link to a terminal
    // that is about to go away.
    if (!link.empty()) ::unlink(link.c_str());
    if (closes >= 0) ::close(closes);
    ::close(keep);
    ::close(master);
    return status;
}
