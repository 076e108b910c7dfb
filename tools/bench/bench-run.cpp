// bench-run [--repeat N] [--remove FILE]... [--stdout FILE] (-- | --base BASE ARG... --) PROGRAM ARG...
// Runs PROGRAM N times (default 5), its output thrown away (the last run's standard output
// kept in FILE when asked), FILE removed before each run. Prints one line:
//   <best seconds> <median seconds> <largest peak resident set in KiB> <exit status of the last run>
// With --base, BASE runs right before each run of PROGRAM, and the line goes on with
//   <median seconds of BASE> <median of the ratios of each run to the base run before it>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    long maxRssKiB = 0;
    int status = -1;
};

// One run of the program at `argv` (null-terminated), its output to `out`, its errors dropped.
Run runOnce(char** argv, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.maxRssKiB = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 5;
    std::vector<std::string> removes;
    std::string keepStdout;
    bool withBase = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--remove" && i + 1 < argc) {
            removes.emplace_back(argv[++i]);
        } else if (arg == "--stdout" && i + 1 < argc) {
            keepStdout = argv[++i];
        } else if (arg == "--base") {
            withBase = true;
            ++i;
            break;
        } else if (arg == "--") {
            ++i;
            break;
        } else {
            break;
        }
    }
    // BASE ends at the next "--".
    std::vector<char*> base;
    if (withBase) {
        for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) base.push_back(argv[i]);
        base.push_back(nullptr);
        ++i;
    }
    if (i >= argc || (withBase && base.size() < 2)) {
        std::fprintf(stderr,
                     "usage: bench-run [--repeat N] [--remove FILE]... [--stdout FILE] (-- | --base BASE ARG... --) "
                     "PROGRAM ARG...\n");
        return 2;
    }
    std::vector<double> times;
    std::vector<double> baseTimes;
    std::vector<double> ratios;
    long maxRssKiB = 0;
    int lastStatus = -1;
    for (int run = 0; run < repeat; ++run) {
        // The base runs right before each run, so that each ratio compares runs made under the
        // same load of the machine.
        const double baseSeconds = withBase ? runOnce(base.data(), "/dev/null").seconds : 0;
        for (const std::string& path : removes) ::unlink(path.c_str());
        const bool last = run == repeat - 1;
        const Run result = runOnce(argv + i, last && !keepStdout.empty() ? keepStdout : "/dev/null");
        times.push_back(result.seconds);
        maxRssKiB = std::max(maxRssKiB, result.maxRssKiB);
        lastStatus = result.status;
        if (withBase) {
            baseTimes.push_back(baseSeconds);
            ratios.push_back(result.seconds / baseSeconds);
        }
    }
    const double best = *std::min_element(times.begin(), times.end());
    std::printf("%.4f %.4f %ld %d", best, median(times), maxRssKiB, lastStatus);
    if (withBase) std::printf(" %.4f %.2f", median(baseTimes), median(ratios));
    std::printf("\n");
    return 0;
}
