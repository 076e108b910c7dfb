#pragma once

// The command line the command-line tools share: --data-dir DIR, --summary and --help, the
// switches a tool adds, and for a tool that reads files the words that are not options.

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mirview {

class ToolArguments {
public:
    // `tool` starts every message; `usage` is the whole usage text, line end included. With
    // `takesFiles` a word that does not start with "-" (and every word after "--") is a file;
    // otherwise any word it does not know is a wrong command line.
    ToolArguments(std::string tool, std::string usage, std::vector<std::string> switches, bool takesFiles);

    // Reads argv. Gives the exit status when the tool is to end now: 0 after --help (the usage
    // on standard output), 2 after a wrong command line (the problem and the usage on standard
    // error); nothing when it is to go on.
    std::optional<int> parse(int argc, char** argv);

    // Says the problem and the usage on standard error; gives 2, the status of a wrong command line.
    int wrongCommandLine(const std::string& problem) const;

    const std::string& dataDir() const { return dataDir_; }
    bool summary() const { return summary_; }
    bool given(const std::string& option) const { return given_.count(option) != 0; }
    const std::vector<std::string>& files() const { return files_; }

private:
    std::string tool_;
    std::string usage_;
    std::vector<std::string> switches_;
    bool takesFiles_;
    std::string dataDir_;
    bool summary_ = false;
    std::set<std::string> given_;
    std::vector<std::string> files_;
};

}  // namespace mirview
