#pragma once
// The far end for the AGW link's tests: rbbs-sim as an AGW server in a child process, and a
// scripted server on a thread of the test, both on loopback TCP.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/board/AgwFrame.h"
#include "tests/support/Simulator.h"

namespace mirview::test {

inline constexpr int kGuardMs = 10000;  // ends a test that would hang

// rbbs-sim --agw on a free port, with its board in `stateDir`.
class AgwSimulator {
public:
    AgwSimulator(const std::string& stateDir, std::vector<std::string> options) : sim_(arguments(stateDir, options)) {
        // Ready once it says where it listens.
        const std::string& ready = sim_.terminal();
        const std::string prefix = "agw 127.0.0.1:";
        if (ready.rfind(prefix, 0) == 0) port_ = std::atoi(ready.c_str() + prefix.size());
        if (port_ <= 0) ADD_FAILURE() << "rbbs-sim --agw did not start: " << ready;
    }

    int port() const { return port_; }

    // The next line it prints, without its end; empty when none comes within the guard time.
    std::string nextLine() { return sim_.nextLine(kGuardMs); }

private:
    static std::vector<std::string> arguments(const std::string& stateDir, std::vector<std::string> options) {
        std::vector<std::string> args = {"--agw", "0", "--state", stateDir};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }

    Simulator sim_;
    int port_ = 0;
};

// A TCP port on the loopback address that nothing listens on.
inline int closedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The server's side of one client: whole frames in, bytes out.
class AgwPeer {
public:
    explicit AgwPeer(int fd) : fd_(fd) {}

    // The next frame from the client; nothing once it closed or the guard time passed.
    std::optional<AgwFrame> read() {
        for (;;) {
            if (std::optional<AgwFrame> frame = decoder_.next()) return frame;
            pollfd p{fd_, POLLIN, 0};
            char buffer[4096];
            if (::poll(&p, 1, kGuardMs) <= 0) return std::nullopt;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return std::nullopt;
            decoder_.feed(buffer, static_cast<std::size_t>(n));
        }
    }
    void write(const Bytes& bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // A frame of the board to the client.
    void send(char kind, const Bytes& data) {
        AgwFrame frame;
        frame.kind = kind;
        frame.callFrom = "QQ0RBS";
        frame.callTo = "JA1ABC";
        frame.data = data;
        write(encodeAgwFrame(frame));
    }
    // Takes the registration and the connect, and answers them as a server does.
    void acceptCall() {
        std::optional<AgwFrame> reg = read();
        ASSERT_TRUE(reg && reg->kind == 'X');
        AgwFrame ok;
        ok.kind = 'X';
        ok.callFrom = reg->callFrom;
        ok.data = Bytes(1, '\1');
        write(encodeAgwFrame(ok));
        std::optional<AgwFrame> connect = read();
        ASSERT_TRUE(connect && connect->kind == 'C');
        send('C', Bytes("*** CONNECTED With Station QQ0RBS\r\0", 35));
    }

private:
    int fd_;
    AgwFrameDecoder decoder_;
};

// A server on a thread of the test that plays `script` with the first client, then closes.
class ScriptedAgwServer {
public:
    explicit ScriptedAgwServer(std::function<void(AgwPeer&)> script) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "cannot listen on the loopback address";
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, script = std::move(script)] {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, kGuardMs) <= 0) return;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            AgwPeer peer(client);
            script(peer);
            ::close(client);
        });
    }
    ~ScriptedAgwServer() {
        join();
        ::close(listener_);
    }
    // Waits until the script has played.
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    ScriptedAgwServer(const ScriptedAgwServer&) = delete;
    ScriptedAgwServer& operator=(const ScriptedAgwServer&) = delete;

    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace mirview::test
