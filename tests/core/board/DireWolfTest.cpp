// Dire Wolf, a sound-card TNC, as a real AGW server. With a null audio device it has no radio:
// every connect ends in its own retry-out after its retries, which the link must report as a
// board that could not be reached, not wait on.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AgwTestSupport.h"
#include "core/board/AgwLink.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace mirview {
namespace {

// The direwolf program on the PATH, or nothing.
std::string direWolfProgram() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/direwolf";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool acceptsConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// A free loopback port Dire Wolf takes: it refuses ports above the registered range, where the
// system's own free ports are.
int freeRegisteredPort() {
    for (int i = 0; i < 2000; ++i) {
        const int port = 20000 + (::getpid() * 7 + i * 13) % 29000;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

// Dire Wolf on its own configuration in `dir`, its output in a log file there.
class DireWolf {
public:
    DireWolf(const std::string& program, const test::TempDir& dir) : port_(freeRegisteredPort()) {
        const std::string config = dir.file("direwolf.conf");
        // No audio, no KISS port; one second between tries and two retries, so its retry-out
        // comes within seconds.
        writeFileAtomic(config, "ADEVICE null null\nACHANNELS 1\nCHANNEL 0\nMYCALL N0CALL\nMODEM 1200\nAGWPORT " +
                                    std::to_string(port_) + "\nKISSPORT 0\nFRACK 1\nRETRY 2\n");
        std::vector<std::string> args = {program, "-c", config, "-t", "0", "-q", "hd"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = dir.file("direwolf.log");
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~DireWolf() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    DireWolf(const DireWolf&) = delete;
    DireWolf& operator=(const DireWolf&) = delete;

    int port() const { return port_; }

    // Whether its AGW port accepts connections within the guard time; false once it ended.
    bool ready() const {
        for (int waited = 0; pid_ > 0 && waited < test::kGuardMs; waited += 100) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
            if (acceptsConnections(port_)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    int port_;
    pid_t pid_ = -1;
};

TEST(DireWolf, AConnectWithoutARadioEndsInItsRetryOut) {
    const std::string program = direWolfProgram();
    if (program.empty())
        GTEST_SKIP() << "direwolf is not installed (Debian package direwolf): no real AGW server to try";
    test::TempDir dir;
    DireWolf server(program, dir);
    ASSERT_TRUE(server.ready()) << test::fileBytes(dir.file("direwolf.log"));

    AgwLink link("127.0.0.1", server.port(), 0);
    ConnectRequest request;
    request.myCall = "JA1ABC";
    request.boardCall = "QQ0RBS";
    request.connectTimeoutSeconds = 60;  // the safety net: its retries end well before
    try {
        link.connect(request);
        ADD_FAILURE() << "connected without a radio";
    } catch (const BoardUnreachable& e) {
        EXPECT_EQ(e.lastLine().rfind(Bytes(kDisconnectedNotice) + " RETRYOUT", 0), 0u) << e.lastLine();
    }
    link.hangUp(1000);
}

}  // namespace
}  // namespace mirview
