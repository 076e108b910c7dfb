/*
 * Runs one board session over a non-blocking TCP socket from the calling thread. connect() opens
 * the socket, registers the callsign and waits for the connected notice; send() cuts session bytes
 * into frames, and receive() hands out what has gathered in received_. Incoming bytes go through
 * readSome() into the decoder, and pump() passes the whole frames to take(), which alone turns
 * them into session state, answers and received bytes. Waiting code therefore calls pump() in a
 * loop and looks at the member it needs after each return. hangUp() uses the same loop without
 * watching the stop signal.
 */
#include "core/board/AgwLink.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace mirview {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRegisterReplyMs = 10000;
// Counted from the last byte the server took, so a long upload may last longer as long as it keeps
// moving.
constexpr int kSendStallMs = 30000;        // a server that takes nothing for this long is gone
constexpr int kOutstandingReplyMs = 1000;  // a server that does not answer the query is not waited for
constexpr auto kOutstandingPoll = std::chrono::milliseconds(150);
// Granted on top of hangUp()'s own limit, so the callsign can be given back even when that time is
// spent.
constexpr int kUnregisterMs = 200;

// Kinds of the protocol this program has no use for: a server may send them, and they are let by.
constexpr const char* kIgnoredKinds = "RGgHyKUISTmMVkPc";

// Works without the locale; bytes outside a to z come back unchanged.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameNoCase(const Bytes& a, const Bytes& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upperAscii(x) == upperAscii(y); });
}

bool startsNoCase(const Bytes& text, const Bytes& prefix) {
    return text.size() >= prefix.size() && sameNoCase(text.substr(0, prefix.size()), prefix);
}

// A notice's text as one line: servers end it with CR and often a NUL.
Bytes noticeText(const Bytes& data) {
    // The cut at the NUL comes first, since a CR before it is at the end only afterwards:
    // "text\r\0" becomes "text\r", then "text". Without a NUL the whole data is kept.
    Bytes text = data.substr(0, data.find('\0'));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

// The script watches for the serial TNC's words, so a disconnect line always starts with them.
Bytes disconnectLine(const Bytes& data, const Bytes& boardCall) {
    const Bytes notice = kDisconnectedNotice;
    Bytes text = noticeText(data);
    if (startsNoCase(text, notice)) return notice + text.substr(notice.size());
    if (text.empty()) return notice + " From Station " + boardCall;
    return notice + " " + text;
}

Bytes connectedLine(const Bytes& data, const Bytes& boardCall) {
    Bytes text = noticeText(data);
    return text.empty() ? "*** CONNECTED With Station " + boardCall : text;
}

// Never negative, because poll() takes a negative timeout as no limit. A moment already past gives
// 0, and a part of a millisecond is dropped, so 0.9 ms left also gives 0.
int msUntil(Clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 0x7fffffff));
}

std::string connectProblem(int error) {
    switch (error) {
        case ECONNREFUSED:
            return "接続を拒否されました";
        case ENETUNREACH:
        case EHOSTUNREACH:
            return "到達できません";
        default:
            return std::strerror(error);
    }
}

}  // namespace

AgwLink::AgwLink(Bytes host, int port, int radioPort)
    : host_(std::move(host)), port_(port), radioPort_(static_cast<std::uint8_t>(radioPort)) {}

// With no time to wait, a disconnect is still tried once for a session that is up or connecting,
// as writeAll() sends before it looks at the deadline.
AgwLink::~AgwLink() { hangUp(0); }

std::string AgwLink::serverName() const {
    // An IPv6 address has colons of its own, so it is bracketed: "::1" with port 8000 reads
    // "[::1]:8000".
    const std::string host = host_.find(':') != Bytes::npos ? "[" + host_ + "]" : host_;
    return host + ":" + std::to_string(port_);
}

// Everything left from an earlier call is dropped first, so half a frame or unread text cannot
// leak into the new session.
void AgwLink::connect(const ConnectRequest& request) {
    closeSocket();
    decoder_ = AgwFrameDecoder();
    received_.clear();
    given_ = 0;
    session_ = Session::Down;
    lastNotice_.clear();
    myCall_ = request.myCall;
    boardCall_ = request.boardCall;

    openSocket();
    registerCall();
    session_ = Session::Connecting;
    if (request.via.empty())
        sendFrame(kAgwConnect, 0, {});
    else
        sendFrame(kAgwConnectVia, 0, agwViaData(request.via));
    // The request's limit covers only the wait for the board; the TCP connect and the registration
    // have their own. On a timeout the session stays Connecting, which makes a following hangUp()
    // send a disconnect.
    const int seconds = request.connectTimeoutSeconds;
    const Deadline deadline = seconds > 0 ? Deadline(Clock::now() + std::chrono::seconds(seconds)) : std::nullopt;
    while (session_ == Session::Connecting)
        if (!pump(deadline, true)) throw WaitTimedOut("*** CONNECTED", seconds);
    // One pump() may take a connected and a disconnected notice together; the session is then Down
    // and counts as not reached.
    if (session_ == Session::Down) throw BoardUnreachable(lastNotice_);
}

void AgwLink::openSocket() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found) != 0 || !found)
        throw LinkUnavailable("AGW サーバー " + serverName() + " が見つかりません");
    // One limit shared by all the addresses of the name: an address that does not answer uses up
    // the time of those after it.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTcpConnectMs);
    int problem = ECONNREFUSED;
    bool timedOut = false;
    bool stopped = false;
    for (addrinfo* a = found; a && socket_ < 0 && !timedOut && !stopped; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            problem = errno;
            continue;
        }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                problem = errno;
                ::close(fd);
                continue;
            }
            pollfd fds[2] = {{fd, POLLOUT, 0}, {stop_.fd(), POLLIN, 0}};
            int n;
            do n = ::poll(fds, 2, msUntil(deadline));
            while (n < 0 && errno == EINTR);
            // A socket that polls as ready may have failed to connect; SO_ERROR tells which. A
            // stop is looked at before the timeout, so it wins when both have come.
            int error = 0;
            socklen_t size = sizeof error;
            if (fds[1].revents || stop_.requested())
                stopped = true;
            else if (n == 0)
                timedOut = true;
            else if (n < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
            if (stopped || timedOut || error != 0) {
                if (error != 0) problem = error;
                ::close(fd);
                continue;
            }
        }
        // Ends the loop. The socket stays non-blocking, which the send and receive loops rely on.
        socket_ = fd;
    }
    ::freeaddrinfo(found);
    if (stopped) throw LineStopped();
    if (timedOut)
        throw LinkUnavailable("AGW サーバー " + serverName() + " が " + std::to_string(kTcpConnectMs / 1000) +
                              " 秒以内に応答しません");
    if (socket_ < 0)
        throw LinkUnavailable("AGW サーバー " + serverName() + " に接続できません: " + connectProblem(problem));
    // Small frames such as a connect or a query go out at once instead of waiting to be joined
    // with later ones.
    int one = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void AgwLink::registerCall() {
    try {
        registration_.reset();
        sendFrame(kAgwRegister, 0, {});
        const Deadline deadline = Clock::now() + std::chrono::milliseconds(kRegisterReplyMs);
        // Another kind of frame also makes pump() return true, so the answer itself is the
        // condition.
        while (!registration_)
            if (!pump(deadline, true))
                throw PortError("AGW サーバー " + serverName() + " がコールサインの登録に応答しません");
        if (!*registration_)
            throw PortError("コールサイン " + myCall_ + " を AGW サーバー " + serverName() +
                            " に登録できません (ほかのプログラムが使用中です)");
        // Set only after a good answer, so hangUp() gives back only a callsign this link holds.
        registered_ = true;
    } catch (...) {
        // A failure or a stop here leaves no open socket, so a later hangUp() has nothing to do.
        closeSocket();
        throw;
    }
}

void AgwLink::sendFrame(char kind, std::uint8_t pid, Bytes data, Deadline deadline, bool watchStop) {
    AgwFrame frame;
    frame.radioPort = radioPort_;
    frame.kind = kind;
    frame.pid = pid;
    frame.callFrom = myCall_;
    // A registration concerns the user's callsign alone, so its second callsign field stays empty.
    if (kind != kAgwRegister && kind != kAgwUnregister) frame.callTo = boardCall_;
    frame.data = std::move(data);
    writeAll(encodeAgwFrame(frame), deadline, watchStop);
}

void AgwLink::sendFrame(char kind, std::uint8_t pid, Bytes data) {
    sendFrame(kind, pid, std::move(data), std::nullopt, true);
}

void AgwLink::writeAll(const Bytes& bytes, Deadline deadline, bool watchStop) {
    if (socket_ < 0) throw PortError("AGW サーバー " + serverName() + " との接続がありません");
    std::size_t done = 0;
    Clock::time_point lastProgress = Clock::now();
    while (done < bytes.size()) {
        if (watchStop && stop_.requested()) throw LineStopped();
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and could end the program.
        const ssize_t n = ::send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw PortError("AGW サーバー " + serverName() + " に送信できません: " + std::strerror(errno));
        // The stall limit moves on with each byte taken; a given deadline does not move and can
        // only shorten the wait.
        Clock::time_point until = lastProgress + std::chrono::milliseconds(kSendStallMs);
        if (deadline) until = std::min(until, *deadline);
        if (Clock::now() >= until) throw PortError("AGW サーバー " + serverName() + " への送信が時間内に終わりません");
        // What the server sends meanwhile is read, so that neither side waits on the other.
        pollfd fds[2] = {{socket_, POLLOUT | POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
        const int ready = ::poll(fds, watchStop ? 2 : 1, msUntil(until));
        if (ready < 0 && errno != EINTR) throw PortError("AGW サーバー " + serverName() + " を待てません");
        if (watchStop && fds[1].revents) throw LineStopped();
        // The bytes only go into the decoder here. Their frames are acted on at the next pump(),
        // so session_ does not change in the middle of a frame being sent.
        if (fds[0].revents & POLLIN) readSome();
    }
}

void AgwLink::readSome() {
    char buffer[65536];
    const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n > 0) {
        decoder_.feed(buffer, static_cast<std::size_t>(n));
        return;
    }
    // Nothing to read after all: the caller goes back to its wait. A return of 0 from recv() is
    // the server's close and goes on below.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    const std::string name = serverName();
    const bool midFrame = decoder_.midFrame();
    closeSocket();
    if (n < 0) throw PortError("AGW サーバー " + name + " から受信できません: " + std::strerror(errno));
    if (midFrame) throw PortError("AGW サーバー " + name + " がフレームの途中で接続を切りました");
    throw PortError("AGW サーバー " + name + " が接続を切りました");
}

// True means at least one frame was acted on, not that the awaited one came.
bool AgwLink::pump(Deadline deadline, bool watchStop) {
    for (;;) {
        if (watchStop && stop_.requested()) throw LineStopped();
        bool took = false;
        try {
            // Frames already held come before the poll: writeAll() may have read them, and the
            // poll would then wait for bytes that are no longer in the socket.
            while (std::optional<AgwFrame> frame = decoder_.next()) {
                take(*frame);
                took = true;
            }
        } catch (const AgwFrameError& e) {
            // This also catches what take() throws. The place of the next frame can't be trusted
            // any more, so the connection is given up.
            closeSocket();
            throw PortError("AGW サーバー " + serverName() + " から正しくないフレームが届きました: " + e.what());
        }
        if (took) return true;
        if (socket_ < 0) throw PortError("AGW サーバー " + serverName() + " との接続がありません");
        const int timeout = deadline ? msUntil(*deadline) : -1;
        pollfd fds[2] = {{socket_, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
        const int ready = ::poll(fds, watchStop ? 2 : 1, timeout);
        if (ready < 0) {
            // The timeout is worked out again from the deadline, so signals do not lengthen the
            // wait.
            if (errno == EINTR) continue;
            throw PortError("AGW サーバー " + serverName() + " を待てません");
        }
        if (watchStop && fds[1].revents) throw LineStopped();
        // With a deadline already past, the poll still sees bytes that have arrived, and they are
        // read before this gives up.
        if (ready == 0) return false;
        readSome();
    }
}

// Either order of the two callsigns is accepted, in any ASCII case; frames of other connections on
// the server fail both tests.
bool AgwLink::ofSession(const AgwFrame& frame) const {
    return (sameNoCase(frame.callFrom, boardCall_) && sameNoCase(frame.callTo, myCall_)) ||
           (sameNoCase(frame.callFrom, myCall_) && sameNoCase(frame.callTo, boardCall_));
}

void AgwLink::take(const AgwFrame& frame) {
    switch (frame.kind) {
        case kAgwRegister:
            registration_ = !frame.data.empty() && frame.data[0] == 1;
            return;
        case kAgwOutstanding:
            if (!ofSession(frame)) return;
            outstanding_ = agwCount(frame.data);
            if (!outstanding_) throw AgwFrameError("未送信フレーム数の応答が短すぎます");
            return;
        case kAgwData:
            // Data outside an established session is dropped.
            if (ofSession(frame) && session_ == Session::Up) received_ += frame.data;
            return;
        case kAgwConnect:
            if (!ofSession(frame) || session_ == Session::Down) return;
            lastNotice_ = connectedLine(frame.data, boardCall_);
            received_ += lastNotice_ + '\r';
            session_ = Session::Up;
            return;
        case kAgwDisconnect:
            // Once the session is down, a second notice adds no second line to the stream.
            if (!ofSession(frame) || session_ == Session::Down) return;
            lastNotice_ = disconnectLine(frame.data, boardCall_);
            received_ += lastNotice_ + '\r';
            session_ = Session::Down;
            return;
        default:
            // strchr() also finds the string's closing NUL, so kind 0 has to be ruled out first.
            if (frame.kind != '\0' && std::strchr(kIgnoredKinds, frame.kind)) return;
            // Each half of the byte picks one digit, so 0x8A gives "8" and "A"; the mask keeps the
            // index in range where char is signed.
            throw AgwFrameError("知らない種類のフレームです (0x" +
                                std::string(1, "0123456789ABCDEF"[(frame.kind >> 4) & 0xF]) +
                                std::string(1, "0123456789ABCDEF"[frame.kind & 0xF]) + ")");
    }
}

void AgwLink::send(const Bytes& data) {
    if (session_ != Session::Up) throw PortError("ボードとの交信は終わっています");
    // 600 bytes go out as frames of 256, 256 and 88 bytes.
    for (std::size_t at = 0; at < data.size(); at += kMaxDataFrame)
        sendFrame(kAgwData, kAgwPidText, data.substr(at, kMaxDataFrame));
}

std::size_t AgwLink::receive(char* buffer, std::size_t size, int timeoutMs) {
    Deadline deadline;
    if (timeoutMs >= 0) deadline.emplace(Clock::now() + std::chrono::milliseconds(timeoutMs));
    for (;;) {
        if (stop_.requested()) throw LineStopped();
        // Held bytes are given before the session's state is looked at, so the disconnect line
        // still reaches the caller after the session has ended.
        if (given_ < received_.size()) {
            const std::size_t n = std::min(size, received_.size() - given_);
            std::memcpy(buffer, received_.data() + given_, n);
            given_ += n;
            // The buffer is emptied only once all is given: 10 bytes read 4 at a time move given_
            // to 4, 8 and 10, then back to 0.
            if (given_ == received_.size()) {
                received_.clear();
                given_ = 0;
            }
            return n;
        }
        // The full timeout is waited out rather than returning 0 at once, so a caller that keeps
        // asking does not spin.
        if (session_ == Session::Down || socket_ < 0) {
            // Nothing more comes: only the stop signal can end the wait early.
            pollfd stop{stop_.fd(), POLLIN, 0};
            int ready;
            do ready = ::poll(&stop, 1, deadline ? msUntil(*deadline) : -1);
            while (ready < 0 && errno == EINTR);
            if (ready > 0) throw LineStopped();
            return 0;
        }
        if (!pump(deadline, true)) return 0;
    }
}

void AgwLink::hangUp(int withinMs) noexcept {
    if (socket_ < 0) return;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, withinMs));
    try {
        // A sound-card TNC throws away what it still holds once the disconnect comes.
        while (session_ == Session::Up && Clock::now() < deadline) {
            // The old answer is cleared so that the loop below waits for the reply to this query.
            outstanding_.reset();
            sendFrame(kAgwOutstanding, 0, {}, deadline, false);
            const Clock::time_point answerBy =
                std::min(deadline, Clock::now() + std::chrono::milliseconds(kOutstandingReplyMs));
            while (!outstanding_ && session_ == Session::Up && pump(answerBy, false)) {}
            // No answer within its limit, or none left to send, ends the wait. An answer of 3
            // leads to another query after 150 ms, with incoming frames still taken meanwhile.
            if (!outstanding_ || *outstanding_ == 0) break;
            const Clock::time_point nextLook = std::min(deadline, Clock::now() + kOutstandingPoll);
            while (session_ == Session::Up && pump(nextLook, false)) {}
        }
        // A connect still under way skips the wait above and is broken off here. A session the
        // board ended meanwhile needs no disconnect.
        if (session_ != Session::Down) {
            sendFrame(kAgwDisconnect, 0, {}, deadline, false);
            while (session_ != Session::Down && pump(deadline, false)) {}
        }
    } catch (...) {
        // The server is closed below all the same.
    }
    // A separate try, so a failed disconnect does not keep the callsign from being given back.
    try {
        if (registered_ && socket_ >= 0)
            sendFrame(kAgwUnregister, 0, {}, Clock::now() + std::chrono::milliseconds(kUnregisterMs), false);
    } catch (...) {}
    closeSocket();
    session_ = Session::Down;
}

// May be called repeatedly. Received bytes and the session state are left alone, so receive() can
// still give what came before the close.
void AgwLink::closeSocket() noexcept {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    registered_ = false;
}

}  // namespace mirview
