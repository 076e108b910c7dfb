#pragma once
// The built programs run as child processes to their end, their output caught in files so that
// no full pipe can block them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text/TextFile.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace mirview::test {

// Where the build puts a tool: MIRVIEW_TEST_TOOLS/NAME/NAME.
inline std::string toolPath(const std::string& name) {
    const char* dir = std::getenv("MIRVIEW_TEST_TOOLS");
    return std::string(dir ? dir : "tools") + "/" + name + "/" + name;
}

struct ProgramCall {
    std::vector<std::string> argv{};        // the program's path first
    std::vector<std::string> addedEnv{};    // NAME=value, before the test's own environment
    std::vector<std::string> removedEnv{};  // names left out of the test's environment
    std::string workDir{};                  // empty: the test's own
};

struct ProgramRun {
    int status = -1;  // the exit status, -1 when it did not exit
    Bytes out;
    Bytes err;
};

// Runs `call` to its end with standard output and error in files of `outDir`.
inline ProgramRun runProgram(const ProgramCall& call, const TempDir& outDir) {
    std::vector<std::string> argStore = call.argv;
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = call.addedEnv;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool removed = false;
        for (const std::string& name : call.removedEnv) removed = removed || entry.starts_with(name + "=");
        if (!removed) envStore.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outPath = outDir.file("stdout");
    const std::string errPath = outDir.file("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!call.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, call.workDir.c_str());
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argStore[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun result;
    EXPECT_EQ(spawned, 0) << argStore[0];
    if (spawned != 0) return result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFileBytes(outPath).value_or("");
    result.err = readFileBytes(errPath).value_or("");
    return result;
}

}  // namespace mirview::test
