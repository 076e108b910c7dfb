/*
 * Plays a bulletin board behind an AGW packet server, on a loopback TCP port. serveAgw() accepts
 * one client at a time and hands it to an AgwClient, whose serve() loop does all the reading,
 * writing and timing in one thread. Incoming bytes become frames, take() acts on them, and data
 * frames feed the Board of the session; its output and all replies are appended to pending_, which
 * the loop writes as the socket accepts it. AgwOptions selects refusals, silence, a retry-out or a
 * dropped connection. Signals are blocked and arrive on a descriptor that both loops poll.
 */
#include "tools/rbbs-sim/AgwServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>

#include "core/board/AgwFrame.h"

namespace rbbs {

namespace {

using Clock = std::chrono::steady_clock;
using mirview::AgwFrame;

constexpr std::size_t kDataFrameSize = 256;

// Works on its own copies, so "ja1abc" equals "JA1ABC" while the callers' spelling stays as it
// was. The unsigned char cast is needed because std::toupper is undefined for negative values.
bool sameCall(Bytes a, Bytes b) {
    for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return a == b;
}

// One client on its socket, from its first frame to the close.
class AgwClient {
public:
    // The socket stays the caller's: serveAgw() closes it after serve() ends.
    AgwClient(int socket, const Options& board, const AgwOptions& agw) : socket_(socket), board_(board), agw_(agw) {}

    // Serves until the client goes (true) or a signal arrives on `signals` (false). Throws
    // std::runtime_error when waiting failed.
    bool serve(int signals);

private:
    void take(const AgwFrame& frame);
    void connect(const AgwFrame& frame);
    void queue(char kind, const Bytes& from, const Bytes& to, const Bytes& data, std::uint8_t pid = 0);
    void notice(char kind, const Bytes& text) { queue(kind, board_.boardCall, caller_, text + "\r"); }
    void endSession(const Bytes& text);
    void sendBoardOutput();

    int socket_;
    Options board_;
    AgwOptions agw_;
    mirview::AgwFrameDecoder decoder_;
    Bytes pending_;  // frames to write
    Bytes caller_;
    // Taken from the last connect frame and put into every queued frame; 0 until then.
    std::uint8_t radioPort_ = 0;
    // Can be true with no session_, when the server is to stay silent. While a retry-out is
    // waiting it is still false.
    bool connected_ = false;
    std::optional<Board> session_;  // the board of a connected, talking session
    std::optional<Clock::time_point> retryOutAt_;
    long sessionBytes_ = 0;
    // Once set, no more board output is taken, and serve() ends as soon as pending_ is written.
    // The client sees the socket close without a disconnect frame.
    bool dropDue_ = false;
};

bool AgwClient::serve(int signals) {
    for (;;) {
        sendBoardOutput();
        if (dropDue_ && pending_.empty()) return true;
        // POLLOUT is asked for only with something to write; an idle socket is nearly always
        // writable, and poll would return at once each time.
        pollfd fds[2] = {{socket_, static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0},
                         {signals, POLLIN, 0}};
        int timeout = -1;
        if (retryOutAt_) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*retryOutAt_ - Clock::now()).count();
            // The cast drops fractions: 0.4 ms left gives 0, and the loop goes round until the
            // deadline has really passed.
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        if (::poll(fds, 2, timeout) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        if (fds[1].revents) return false;
        if (retryOutAt_ && Clock::now() >= *retryOutAt_) {
            retryOutAt_.reset();
            endSession("*** DISCONNECTED RETRYOUT With " + board_.boardCall);
        }
        // Hang-up and error also go to recv(), which tells them apart from data still to be read.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[65536];
            const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return true;
            // One read may hold part of a frame or several; the loop below takes each complete
            // one, and the decoder is fed again on the next read.
            if (got > 0) decoder_.feed(buffer, static_cast<std::size_t>(got));
            try {
                while (std::optional<AgwFrame> frame = decoder_.next()) take(*frame);
            } catch (const mirview::AgwFrameError& e) {
                std::cerr << "rbbs-sim: " << e.what() << "\n";
                // A stream that cannot be decoded ends this client only; true lets the server
                // accept the next.
                return true;
            }
        }
        if (!pending_.empty() && (fds[0].revents & POLLOUT)) {
            const ssize_t put = ::send(socket_, pending_.data(), pending_.size(), MSG_NOSIGNAL);
            if (put < 0 && errno != EINTR && errno != EAGAIN) return true;
            // send() may take only part of the bytes; the rest stays in front for the next round.
            if (put > 0) pending_.erase(0, static_cast<std::size_t>(put));
        }
    }
}

void AgwClient::queue(char kind, const Bytes& from, const Bytes& to, const Bytes& data, std::uint8_t pid) {
    AgwFrame frame;
    frame.radioPort = radioPort_;
    frame.kind = kind;
    frame.pid = pid;
    frame.callFrom = from;
    frame.callTo = to;
    frame.data = data;
    pending_ += mirview::encodeAgwFrame(frame);
}

void AgwClient::take(const AgwFrame& frame) {
    switch (frame.kind) {
        case mirview::kAgwRegister:
            queue(mirview::kAgwRegister, frame.callFrom, "", Bytes(1, agw_.refuseRegister ? '\0' : '\1'));
            break;
        case mirview::kAgwConnect:
        case mirview::kAgwConnectVia:
            connect(frame);
            break;
        case mirview::kAgwData:
            // Data outside a session, or in a silent one, is dropped without an answer.
            if (connected_ && session_) session_->feed(frame.data);
            break;
        case mirview::kAgwDisconnect:
            // Also cancels a connect still waiting for its retry-out; with neither, the frame gets
            // no reply.
            if (connected_ || retryOutAt_) {
                retryOutAt_.reset();
                endSession("*** DISCONNECTED From Station " + board_.boardCall);
            }
            break;
        case mirview::kAgwOutstanding:
            // Everything queued goes out at once: nothing is ever outstanding here.
            queue(mirview::kAgwOutstanding, frame.callFrom, frame.callTo, mirview::agwCountData(0));
            break;
        default:
            break;  // unregister and what this server has no use for
    }
}

// Logs every attempt before deciding, so refused and repeated ones show too. The checks then run
// in order: already busy, wrong station, refusal, retry-out, and only then a connection.
void AgwClient::connect(const AgwFrame& frame) {
    radioPort_ = frame.radioPort;
    caller_ = frame.callFrom;
    Bytes line = "connect " + frame.callFrom + " " + frame.callTo;
    if (frame.kind == mirview::kAgwConnectVia) {
        std::optional<std::vector<Bytes>> via = mirview::parseAgwViaData(frame.data);
        line += " via ";
        // Via data that cannot be parsed is logged as "?" and does not stop the connect.
        if (!via) line += "?";
        for (std::size_t i = 0; via && i < via->size(); ++i) line += (i ? "," : "") + (*via)[i];
    }
    std::cout << line << std::endl;
    if (connected_ || retryOutAt_) return;
    if (!sameCall(frame.callTo, board_.boardCall)) {
        queue(mirview::kAgwDisconnect, frame.callTo, caller_, "*** DISCONNECTED RETRYOUT With " + frame.callTo + "\r");
        return;
    }
    if (agw_.refuseConnect) {
        notice(mirview::kAgwDisconnect, "*** DISCONNECTED From Station " + board_.boardCall);
        return;
    }
    if (agw_.retryOutMs >= 0) {
        // With retryOutMs 0 the deadline is already reached on the next pass of serve(); a
        // negative value turns the retry-out off.
        retryOutAt_ = Clock::now() + std::chrono::milliseconds(agw_.retryOutMs);
        return;
    }
    connected_ = true;
    // Queued before the board exists, so the notice goes ahead of the board's first output.
    notice(mirview::kAgwConnect, "*** CONNECTED With Station " + board_.boardCall);
    // Needed here because a silent connection has no session, and sendBoardOutput() would return
    // before it could set the flag.
    if (agw_.dropAfterBytes == 0) dropDue_ = true;
    if (agw_.silent) return;
    Options options = board_;
    options.tncLines = false;
    session_.emplace(options);
    session_->completeConnect();
}

void AgwClient::endSession(const Bytes& text) {
    // Takes what the board has already said first, so that it reaches the client ahead of the
    // disconnect notice.
    sendBoardOutput();
    connected_ = false;
    session_.reset();
    notice(mirview::kAgwDisconnect, text);
}

void AgwClient::sendBoardOutput() {
    if (!session_ || dropDue_) return;
    Bytes out = session_->takeOutput();
    // Reaching the limit is enough. With a limit of 300 and 250 bytes counted, 100 new bytes are
    // cut to 50 and the drop is due. The count is below the limit on entry, as dropDue_ stops
    // later calls, so the new size is never negative.
    if (agw_.dropAfterBytes >= 0 && sessionBytes_ + static_cast<long>(out.size()) >= agw_.dropAfterBytes) {
        out.resize(static_cast<std::size_t>(agw_.dropAfterBytes - sessionBytes_));
        dropDue_ = true;
    }
    sessionBytes_ += static_cast<long>(out.size());
    // 600 bytes go out as frames of 256, 256 and 88.
    for (std::size_t at = 0; at < out.size(); at += kDataFrameSize)
        queue(mirview::kAgwData, board_.boardCall, caller_, out.substr(at, kDataFrameSize), mirview::kAgwPidText);
    if (session_->takeSessionEnd()) {
        connected_ = false;
        session_.reset();
        notice(mirview::kAgwDisconnect, "*** DISCONNECTED From Station " + board_.boardCall);
    }
}

}  // namespace

// Gives 0 after a signal, 1 when waiting failed and 2 when the port could not be opened.
int serveAgw(const Options& board, const AgwOptions& agw) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int sigfd = ::signalfd(-1, &signals, SFD_CLOEXEC);
    ::signal(SIGPIPE, SIG_IGN);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(agw.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 lets the system choose a free one; getsockname() reads back the real number, which is
    // printed below.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::cerr << "rbbs-sim: cannot listen on 127.0.0.1:" << agw.port << ": " << std::strerror(errno) << "\n";
        return 2;
    }
    std::cout << "agw 127.0.0.1:" << ntohs(address.sin_port) << std::endl;

    int status = 0;
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {sigfd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            status = 1;
            break;
        }
        if (fds[1].revents) break;
        // Non-blocking, so that a read or write in serve() cannot hold up its watch on signals and
        // the retry-out.
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) continue;
        bool goOn = true;
        try {
            // Runs until this client is done; others wait in the listen queue meanwhile.
            goOn = AgwClient(client, board, agw).serve(sigfd);
        } catch (const std::exception& e) {
            std::cerr << "rbbs-sim: " << e.what() << "\n";
            status = 1;
            goOn = false;
        }
        ::close(client);
        if (!goOn) break;
    }
    ::close(listener);
    ::close(sigfd);
    return status;
}

}  // namespace rbbs
