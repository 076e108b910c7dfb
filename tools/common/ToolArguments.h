#pragma once

// The command line the command-line tools share: --data-dir DIR, --summary, --help and
// --version, the switches a tool adds, and for a tool that reads files the words that are not
// options.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mirview {

// What --version prints: "NAME (mirview) VERSION" and a line on what it belongs to.
std::string versionText(const std::string& program);

// Answers --help (`help` on standard output) or --version for a program whose other words are
// not read here; words after "--" are not options. Gives 0 when it answered, nothing otherwise.
std::optional<int> answerHelpOrVersion(int argc, char** argv, const std::string& program, const std::string& help);

class ToolArguments {
public:
    // `tool` starts every message; `usage` is the short usage that follows a wrong command line
    // and `help` the whole --help text, line ends included. With `takesFiles` a word that does
    // not start with "-" (and every word after "--") is a file; otherwise any word it does not
    // know is a wrong command line.
    ToolArguments(std::string tool, std::string usage, std::string help, std::vector<std::string> switches,
                  bool takesFiles);

    // `option` takes the word after it as its value, as --data-dir does.
    void takeValue(const std::string& option) { valueOptions_.push_back(option); }

    // Reads argv. Gives the exit status when the tool is to end now: 0 after --help or --version
    // (on standard output), 2 after a wrong command line (the problem and the usage on standard
    // error); nothing when it is to go on.
    std::optional<int> parse(int argc, char** argv);

    // Says the problem and the usage on standard error; gives 2, the status of a wrong command line.
    int wrongCommandLine(const std::string& problem) const;

    const std::string& dataDir() const { return dataDir_; }
    bool summary() const { return summary_; }
    bool given(const std::string& option) const { return given_.count(option) != 0; }
    const std::vector<std::string>& files() const { return files_; }
    // The value of an option made by takeValue(), when it was given (the last one given).
    std::optional<std::string> value(const std::string& option) const;

private:
    std::string tool_;
    std::string usage_;
    std::string help_;
    std::vector<std::string> switches_;
    bool takesFiles_;
    std::string dataDir_;
    bool summary_ = false;
    std::set<std::string> given_;
    std::vector<std::string> files_;
    std::vector<std::string> valueOptions_;
    std::map<std::string, std::string> values_;
};

}  // namespace mirview
