#pragma once
// The far end for the AGW link's tests: rbbs-sim as an AGW server in a child process, and a
// scripted server on a thread of the test, both on loopback TCP.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/board/AgwFrame.h"

extern char** environ;

namespace mirview::test {

inline constexpr int kGuardMs = 10000;  // ends a test that would hang

// rbbs-sim --agw on a free port, with its board in `stateDir`. Started without a shell; ended
// with SIGTERM as a user ends it.
class AgwSimulator {
public:
    AgwSimulator(const std::string& stateDir, std::vector<std::string> options) {
        const char* tools = std::getenv("MIRVIEW_TEST_TOOLS");
        std::vector<std::string> args = {std::string(tools ? tools : "tools") + "/rbbs-sim/rbbs-sim", "--agw", "0",
                                         "--state", stateDir};
        args.insert(args.end(), options.begin(), options.end());
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
        // Ready once it says where it listens.
        const std::string ready = nextLine();
        const std::string prefix = "agw 127.0.0.1:";
        if (ready.rfind(prefix, 0) == 0) port_ = std::atoi(ready.c_str() + prefix.size());
        if (port_ <= 0) ADD_FAILURE() << "rbbs-sim --agw did not start: " << ready;
    }
    ~AgwSimulator() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    AgwSimulator(const AgwSimulator&) = delete;
    AgwSimulator& operator=(const AgwSimulator&) = delete;

    int port() const { return port_; }

    // The next line it prints, without its end; empty when none comes within the guard time.
    std::string nextLine() {
        std::string line;
        char c;
        pollfd p{out_, POLLIN, 0};
        while (pid_ > 0 && ::poll(&p, 1, kGuardMs) > 0 && ::read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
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
