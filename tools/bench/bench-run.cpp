// bench-run [--repeat N] [--remove FILE]... [--stdout FILE] -- PROGRAM ARG...
// Runs PROGRAM N times (default 5), its output thrown away (the last run's standard output
// kept in FILE when asked), FILE removed before each run. Prints one line:
//   <best seconds> <median seconds> <largest peak resident set in KiB> <exit status of the last run>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    int repeat = 5;
    std::vector<std::string> removes;
    std::string keepStdout;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--remove" && i + 1 < argc) {
            removes.emplace_back(argv[++i]);
        } else if (arg == "--stdout" && i + 1 < argc) {
            keepStdout = argv[++i];
        } else if (arg == "--") {
            ++i;
            break;
        } else {
            break;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: bench-run [--repeat N] [--remove FILE]... [--stdout FILE] -- PROGRAM ARG...\n");
        return 2;
    }
    std::vector<double> times;
    long maxRssKiB = 0;
    int lastStatus = -1;
    for (int run = 0; run < repeat; ++run) {
        for (const std::string& path : removes) ::unlink(path.c_str());
        const bool last = run == repeat - 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = last && !keepStdout.empty() ? keepStdout : "/dev/null";
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[i], &actions, nullptr, argv + i, environ) != 0) {
            std::perror(argv[i]);
            return 1;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        struct rusage usage {};
        ::wait4(pid, &status, 0, &usage);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        maxRssKiB = std::max(maxRssKiB, usage.ru_maxrss);
        lastStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::sort(times.begin(), times.end());
    std::printf("%.4f %.4f %ld %d\n", times.front(), times[times.size() / 2], maxRssKiB, lastStatus);
    return 0;
}
