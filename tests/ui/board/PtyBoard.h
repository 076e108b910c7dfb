#pragma once
// A TNC and board at the far end of a pseudo-terminal, answering a call from a thread: the
// program opens the terminal's other end as its port. What the board says is set per test; all
// the program sends is kept for the test to compare.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/text/TextFile.h"

namespace mirview::test {

class PtyBoard {
public:
    struct Script {
        Bytes boardCall = "QQ0RBS";
        Bytes prompt = "SALON>";
        Bytes listNew = "N1";
        Bytes readNew = "RN0";
        Bytes quit = "B";
        bool connects = true;  // the TNC answers the connect line
        Bytes greeting = " QQ0RBS\r\nWelcome to the test board\r\n";
        bool promptAfterGreeting = true;
        Bytes listing;  // answer to the list-new command
        bool promptAfterList = true;
        bool hangUpAfterList = false;  // the far end goes away instead of answering
        Bytes articles;                // answer to the read-new command
        bool promptAfterRead = true;
        Bytes goodbye = "73!\r\n";
        bool deafAfterNotice = false;  // takes nothing more once the link is up
    };

    explicit PtyBoard(Script script) : script_(std::move(script)) {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        path_ = name;
        // The far end of a serial line: no echo, no line editing, no flow control bytes.
        termios tio{};
        ::tcgetattr(slave_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        ::pipe2(stopPipe_, O_CLOEXEC);
        thread_ = std::thread([this] { run(); });
    }

    ~PtyBoard() {
        if (thread_.joinable()) {
            const char x = 1;
            [[maybe_unused]] ssize_t n = ::write(stopPipe_[1], &x, 1);
            thread_.join();
        }
        for (int fd : {master_, slave_, stopPipe_[0], stopPipe_[1]})
            if (fd >= 0) ::close(fd);
    }
    PtyBoard(const PtyBoard&) = delete;
    PtyBoard& operator=(const PtyBoard&) = delete;

    // The terminal the program opens as its port.
    const std::string& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

    // Every byte the program has sent, in order.
    Bytes received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // The lines that came in after the link was up, each without its CR, empty lines included.
    Lines linesAfterConnect() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // What the board sent from just after "*** CONNECTED to" on.
    Bytes sentAfterNotice() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    bool connected() const {
        std::lock_guard lock(mutex_);
        return connected_;
    }

private:
    void send(const Bytes& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return;
            pollfd fds[2] = {{master_, POLLOUT, 0}, {stopPipe_[0], POLLIN, 0}};
            ::poll(fds, 2, -1);
            if (fds[1].revents) return;
        }
        std::lock_guard lock(mutex_);
        if (connected_) sent_ += bytes;
    }

    void sendNotice() {
        send("\r\n*** CONNECTED to");
        {
            std::lock_guard lock(mutex_);
            connected_ = true;
        }
        send(script_.greeting + (script_.promptAfterGreeting ? script_.prompt : Bytes()));
    }

    // Each answer starts on a line of its own, after the command the board took.
    void onLine(const Bytes& line) {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        }
        if (line == "\x03") {
            send("\r\ncmd:");
        } else if (line == "D") {
            send("\r\n*** DISCONNECTED\r\ncmd:");
        } else if (line == ".") {
            // A write block ends with its end mark; the board takes it and prompts again.
            send("\r\n" + script_.prompt);
        } else if (line == script_.listNew) {
            if (script_.hangUpAfterList) {
                ::close(master_);
                master_ = -1;
                return;
            }
            send("\r\n" + script_.listing + (script_.promptAfterList ? script_.prompt : Bytes()));
        } else if (line == script_.readNew) {
            send("\r\n" + script_.articles + (script_.promptAfterRead ? script_.prompt : Bytes()));
        } else if (line == script_.quit) {
            send("\r\n" + script_.goodbye + "\r\n*** DISCONNECTED\r\n");
        }
    }

    void run() {
        const Bytes connectLine = "C " + script_.boardCall + "\r\r";
        Bytes pending;  // input not yet cut into lines
        bool linked = false;
        char buffer[4096];
        while (master_ >= 0) {
            // The program throws away what came in just after its connect line; should the notice
            // have gone with it, the TNC says it again once the program stays silent.
            const bool mayRepeat =
                linked && script_.promptAfterGreeting && !script_.deafAfterNotice && linesAfterConnect().empty();
            const bool deaf = linked && script_.deafAfterNotice;
            pollfd fds[2] = {{master_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            if (::poll(deaf ? &fds[1] : fds, deaf ? 1 : 2, mayRepeat ? 3000 : -1) < 0 && errno != EINTR) return;
            if (fds[1].revents) return;
            if (deaf) continue;
            if (mayRepeat && fds[0].revents == 0) {
                sendNotice();
                continue;
            }
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            {
                std::lock_guard lock(mutex_);
                received_.append(buffer, static_cast<std::size_t>(n));
            }
            pending.append(buffer, static_cast<std::size_t>(n));
            if (!linked) {
                // The TNC's command mode answers its Ctrl-C and a hang-up at once.
                for (const Bytes& command : {Bytes("\x03\r"), Bytes("D\r")}) {
                    for (std::size_t at; (at = pending.find(command)) != Bytes::npos;) {
                        pending.erase(at, command.size());
                        send(command == "D\r" ? "\r\n*** DISCONNECTED\r\ncmd:" : "\r\ncmd:");
                    }
                }
                const std::size_t at = pending.find(connectLine);
                if (at == Bytes::npos) continue;
                pending.erase(0, at + connectLine.size());
                if (!script_.connects) continue;
                linked = true;
                // A real link takes a while to come up; the notice follows a moment later.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                sendNotice();
            }
            std::size_t cr;
            while (master_ >= 0 && (cr = pending.find('\r')) != Bytes::npos) {
                const Bytes line = pending.substr(0, cr);
                pending.erase(0, cr + 1);
                onLine(line);
            }
        }
    }

    Script script_;
    int master_ = -1;
    int slave_ = -1;  // kept open, so the terminal stays up between the program's opens
    int stopPipe_[2] = {-1, -1};
    std::string path_;
    std::thread thread_;
    mutable std::mutex mutex_;
    Bytes received_;
    Lines lines_;
    Bytes sent_;
    bool connected_ = false;
};

}  // namespace mirview::test
