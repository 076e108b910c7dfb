/*
 * Reads the command line of the tools and answers --help and --version on standard output. A
 * ToolArguments is set up first, by the constructor and takeValue(), then parse() walks argv once
 * and fills the fields that the getters give back. A result with a value is an exit status and
 * means the tool ends now; an empty one means it goes on. answerHelpOrVersion() keeps no state and
 * shares only the version text with the class.
 */
#include "tools/common/ToolArguments.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace mirview {

std::string versionText(const std::string& program) {
    return program + " (mirview) " MIRVIEW_VERSION
                     "\n"
                     "Part of mirview, the reader and writer for a packet-radio bulletin board.\n";
}

std::optional<int> answerHelpOrVersion(int argc, char** argv, const std::string& program, const std::string& help) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help") {
            std::fputs(help.c_str(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::fputs(versionText(program).c_str(), stdout);
            return 0;
        }
    }
    return std::nullopt;
}

ToolArguments::ToolArguments(std::string tool, std::string usage, std::string help, std::vector<std::string> switches,
                             bool takesFiles)
    : tool_(std::move(tool)),
      usage_(std::move(usage)),
      help_(std::move(help)),
      switches_(std::move(switches)),
      takesFiles_(takesFiles) {}

int ToolArguments::wrongCommandLine(const std::string& problem) const {
    std::fprintf(stderr, "%s: %s\n%s", tool_.c_str(), problem.c_str(), usage_.c_str());
    return 2;
}

std::optional<std::string> ToolArguments::value(const std::string& option) const {
    const auto found = values_.find(option);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

std::optional<int> ToolArguments::parse(int argc, char** argv) {
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && takesFiles_ && arg == "--") {
            options = false;
        } else if (options && arg == "--data-dir") {
            // The next word is taken as it stands, even when it looks like an option: "--data-dir
            // --help" makes "--help" the directory. Only the end of argv is an error.
            if (++i == argc) return wrongCommandLine("--data-dir needs a directory");
            dataDir_ = argv[i];
        } else if (options && std::find(valueOptions_.begin(), valueOptions_.end(), arg) != valueOptions_.end()) {
            if (++i == argc) return wrongCommandLine(arg + " needs a value");
            values_[arg] = argv[i];
        } else if (options && arg == "--summary") {
            summary_ = true;
        } else if (options && std::find(switches_.begin(), switches_.end(), arg) != switches_.end()) {
            given_.insert(arg);
        } else if (options && arg == "--help") {
            std::fputs(help_.c_str(), stdout);
            // Later words are not checked, but a wrong word before --help has already ended the
            // run with 2.
            return 0;
        } else if (options && arg == "--version") {
            std::fputs(versionText(tool_).c_str(), stdout);
            return 0;
        } else if (!takesFiles_) {
            // A tool without files gives "--" no meaning, so that word is reported here too.
            return wrongCommandLine("unknown argument " + arg);
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" has size 1 and passes on as a file, as does "-x" once "--" has cleared
            // `options`.
            return wrongCommandLine("unknown option " + arg);
        } else {
            files_.push_back(arg);
        }
    }
    return std::nullopt;
}

}  // namespace mirview
