#pragma once
// rbbs-sim as a child process for the call's tests: the simulated TNC and board of the demo
// setup, on a pseudo-terminal of its own or behind an AGW server.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace mirview::test {

// rbbs-sim as a child process: the simulated TNC and board of the demo setup. Started without
// a shell; ended with SIGTERM as a user ends it.
class Simulator {
public:
    explicit Simulator(std::vector<std::string> args) {
        const char* tools = std::getenv("MIRVIEW_TEST_TOOLS");
        args.insert(args.begin(), std::string(tools ? tools : "tools") + "/rbbs-sim/rbbs-sim");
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
        // The first line it prints is its terminal: once it is there, the simulator is ready.
        char c;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') terminal_ += c;
        out_ = out[0];
    }
    ~Simulator() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    // The first line it printed: its terminal, or "agw 127.0.0.1:N" for an AGW server.
    const std::string& terminal() const { return terminal_; }

    // The next line it prints, without its end; empty when none comes within `timeoutMs`.
    std::string nextLine(int timeoutMs) {
        std::string line;
        char c;
        pollfd p{out_, POLLIN, 0};
        while (pid_ > 0 && ::poll(&p, 1, timeoutMs) > 0 && ::read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string terminal_;
};

}  // namespace mirview::test
