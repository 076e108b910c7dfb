/*
 * Loads the start state once, then files captures one reading at a time and prints each article
 * from a callback while the reading is still running. Every reading holds the data directory's
 * lock and adds its counts to totals kept across readings. With a summary asked for, no callback
 * is set and those totals are printed at the end instead, so finish belongs after the last
 * reading.
 */
#include "core/capture/ToolReading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/capture/ArticleJson.h"
#include "core/capture/StartState.h"
#include "core/outline/ArticleSearch.h"
#include "core/settings/DataDirLock.h"
#include "core/settings/SideFiles.h"

namespace mirview {

namespace {

void writeOut(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

ToolReading::ToolReading(std::string toolName, std::string dataDir, bool summary)
    : toolName_(std::move(toolName)), summary_(summary) {
    state_.executableDir = executableDir();
    if (dataDir.empty()) {
        dataDir = chooseProgramDir(state_.executableDir);
    } else if (dataDir.back() != '/') {
        // loadStartState expects a closing slash: "/data" becomes "/data/".
        dataDir += '/';
    }
    loadStartState(state_, dataDir);
    // A summary prints no text: the slots need not hold any.
    reader_.keepTexts = !summary_;
    if (!summary_) {
        reader_.onFiled = [this](NodeId node) {
            // The matcher is looked at for each article, so a pattern set after construction
            // counts from the next one on.
            if (matcher_ && !articleMatches(state_, node, *matcher_)) return;
            writeOut(articleJson(state_, node));
            std::fputc('\n', stdout);
        };
    }
}

void ToolReading::say(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", toolName_.c_str(), message.c_str());
}

bool ToolReading::read(const std::string& path, LoadMode mode, bool saveToFile) {
    // Held to the last write of the reading, Member.txt included; given up on return.
    DataDirLock lock(state_.programDir);
    lock.lock([this] { say("another program is reading into " + state_.programDir + "; waiting for it to finish"); });
    try {
        const ReadResult result = reader_.readFile(path, mode, saveToFile);
        filed_ += result.filed;
        mail_ += result.mail;
        // Flushed before the message, so the article lines come first when both streams go to one
        // terminal.
        std::fflush(stdout);
        if (result.newMailSeen) std::fputs("You have a New Mail!!\n", stderr);
        reader_.writeMembers();
        return true;
    } catch (const FileError& e) {
        // What was filed before the error stays filed, and counts.
        const ReadResult& result = reader_.lastReading();
        filed_ += result.filed;
        mail_ += result.mail;
        std::fflush(stdout);
        say(e.what());
        if (result.mail > 0) std::fputs("You have a New Mail!!\n", stderr);  // a mail filed before the error
        return false;
    }
}

bool ToolReading::finish() {
    if (summary_) writeOut(summaryJson(filed_, mail_, static_cast<long long>(state_.members.size())) + "\n");
    // The flush brings out a failure of bytes still buffered, such as on a full disk; ferror still
    // tells of one that an earlier write met.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        say(std::string("cannot write the output: ") + std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace mirview
