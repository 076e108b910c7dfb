// rbbs-sim and mirview-call as child processes, over the simulator's pseudo-terminal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <string>
#include <vector>

#include "core/board/CallScript.h"
#include "core/outline/ProgramState.h"
#include "core/settings/SideFiles.h"
#include "core/text/Cp932.h"
#include "core/text/TextFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

// The children are given the test's own environment through this.
extern char** environ;

namespace mirview {
namespace {

using test::TempDir;

std::string tool(const std::string& name) { return test::toolPath(name); }

// A child with its standard output and error on pipes.
class Child {
public:
    // The pointers in `argv` point into `args`, which is a copy owned by this call and stays
    // unchanged until the child is started.
    explicit Child(std::vector<std::string> args) {
        int out[2];
        int err[2];
        // Close-on-exec keeps these ends out of children started later: one that inherited a write
        // end would hold it open, and the reader would not see the end of this child's output.
        // Descriptors 1 and 2, made by the dup2 actions below, do survive the exec. For the same
        // reason the test closes its own write ends after the start.
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0) << args[0];
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    // A child still running is killed and reaped, so it does not outlive its test. After wait()
    // `pid_` is -1 and there is nothing left to end.
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(out_);
        ::close(err_);
    }

    // The next line of standard error (or output), without its line end; empty at the end.
    std::string errLine() { return lineFrom(err_, errBuf_, err_); }
    std::string outLine() { return lineFrom(out_, outBuf_, out_); }

    // Reads both streams to their end and gives the exit status.
    int wait() {
        // The output is read before the exit is waited for: a child with more to say than a pipe
        // holds would block in its write and never exit.
        drain();
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Once reaped, the number may be given to another process, so the destructor must not
        // signal it.
        pid_ = -1;
        // A death by signal is reported as a shell does it: SIGTERM, 15, gives 143.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void signal(int sig) { ::kill(pid_, sig); }
    // Holds everything read so far, including lines already handed out by outLine(); it is
    // complete only after wait().
    const std::string& out() const { return outBuf_; }
    const std::string& err() const { return errBuf_; }

private:
    // Reads until the buffer holds a line end past the part already handed out, and blocks for as
    // long as the child prints nothing. With "a\nb\n" the first call finds the line end at 1,
    // returns "a" and moves the mark to 2; the second returns "b" and moves it to 4. An unfinished
    // last line is not returned but stays in the buffer for out() or err().
    std::string lineFrom(int fd, std::string& buf, int) {
        std::size_t nl;
        while ((nl = buf.find('\n', taken(fd))) == std::string::npos) {
            char chunk[4096];
            ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) return "";
            buf.append(chunk, static_cast<std::size_t>(n));
        }
        std::string line = buf.substr(taken(fd), nl - taken(fd));
        taken(fd) = nl + 1;
        return line;
    }
    std::size_t& taken(int fd) { return fd == out_ ? outTaken_ : errTaken_; }
    // Both streams are read by turns, since a child blocked on a full error pipe would never end
    // its output, and the other way round. The loop also stops when neither stream has had any
    // event for 60 seconds.
    void drain() {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        int open = 2;
        while (open > 0 && ::poll(fds, 2, 60000) > 0) {
            for (int i = 0; i < 2; ++i) {
                // Any event counts, not only POLLIN: a pipe whose writer has gone may report just
                // the hang-up, and the read then returns 0.
                if (!fds[i].revents) continue;
                char chunk[4096];
                ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
                if (n <= 0) {
                    // poll skips a negative descriptor; left in place, the ended stream would be
                    // reported again at once on every round. `out_` and `err_` keep the real
                    // numbers for the destructor to close.
                    fds[i].fd = -1;
                    --open;
                } else {
                    (i == 0 ? outBuf_ : errBuf_).append(chunk, static_cast<std::size_t>(n));
                }
            }
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outBuf_;
    std::string errBuf_;
    // Where the next line starts in each buffer: 0 or just past a line end. drain() appends to the
    // buffers without moving these marks.
    std::size_t outTaken_ = 0;
    std::size_t errTaken_ = 0;
};

// Splits at each line end and drops whatever follows the last one: "a\nb\nc" gives "a" and "b",
// and empty text gives no lines. Comparing with a full list therefore also proves that the last
// line was ended.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

// A data directory set up for calls to a simulator at `tnc`.
struct SimSetup {
    explicit SimSetup(std::vector<std::string> simOptions = {}) {
        std::vector<std::string> args = {tool("rbbs-sim"),  "--state", dir.file("board"), "--link", tnc,
                                         "--connect-delay", "20"};
        args.insert(args.end(), simOptions.begin(), simOptions.end());
        sim = std::make_unique<Child>(args);
        // Blocks until the simulator has printed its first line, so no call starts before it is
        // up.
        slave = sim->outLine();
        std::filesystem::create_directories(dir.file("work"));
        std::filesystem::create_directories(dir.file("up"));
        // The calls open the path given to --link, not the terminal name the simulator printed.
        writeSettings(dir, tnc);
        writeLinesAtomic(dir.file("RoomList.TXT"), {"  1. SALON    : x", "  2. INFO     : x", "  5. TEST     : x",
                                                    "  6. COMP     : x", "  7. HARD     : x", "  8. QA       : x",
                                                    "  9. HOBBY    : x", " 10. ANIME    : x", " 11. GEINOU   : x"});
    }
    // Writes the whole file anew. [Comm] comes last so that the lines of `extraComm`, each with
    // its own line end, fall into that section.
    static void writeSettings(const TempDir& dir, const std::string& tnc, const std::string& extraComm = "") {
        writeFileAtomic(dir.file("MIRVIEW.INI"), "[Data]\r\nCallSign=JA1+++\r\n[Dir]\r\nTmpDir=" + dir.file("work/") +
                                                     "\r\nUpFile=" + dir.file("up/") + "\r\n[Comm]\r\nCommPort=" + tnc +
                                                     "\r\n" + extraComm);
    }
    // Starts a call and returns while it is still running; the caller reads its lines, signals it
    // or waits for it. Calls made from one setup share the data directory and the board, which is
    // how a later call can find what an earlier one left.
    std::unique_ptr<Child> call(bool upload = false, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {tool("mirview-call"), "--data-dir", dir.path()};
        if (upload) args.push_back("--upload");
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<Child>(args);
    }
    // The order of these members matters: `tnc` is built from `dir`, and `sim` is destroyed before
    // `dir`, so the simulator has ended by the time its directory is removed.
    TempDir dir;
    std::string tnc = dir.file("tnc");
    std::unique_ptr<Child> sim;
    std::string slave;
};

// What a call that runs through prints on standard error, in this order; a test appends the line
// it expects at the end.
const std::vector<std::string> kStages = {kCallConnecting, kCallConnected, kCallListing, kCallReading, kCallQuitting};

// The captures kept in Calls/ of the data directory, in call order.
std::vector<std::string> keptCalls(const TempDir& dir) {
    std::vector<std::string> kept;
    // Before the first capture is kept there is no such directory, and iterating over a missing
    // one would throw.
    if (!std::filesystem::exists(dir.file("Calls"))) return kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("Calls"))) kept.push_back(entry.path());
    // A directory is listed in no particular order; sorting by path gives call order as long as
    // the names of the captures sort that way.
    std::sort(kept.begin(), kept.end());
    return kept;
}

// Three calls to one board: the first files the six articles it starts with, the second sends a
// message and files that alone, and the third finds nothing new.
TEST(BoardTools, CallsInARowFileTheArticlesAndAWrittenMessageComesBack) {
    SimSetup setup;
    ASSERT_EQ(setup.slave.rfind("/dev/pts/", 0), 0u) << setup.slave;

    auto first = setup.call();
    ASSERT_EQ(first->wait(), 0) << first->err();
    std::vector<std::string> filed = lines(first->out());
    ASSERT_EQ(filed.size(), 6u) << first->out();
    EXPECT_NE(filed[0].find("\"label\":\"SALON #0001/JR1ABC"), std::string::npos) << filed[0];
    EXPECT_NE(filed[5].find("\"label\":\"JA1+++ #0001/JR1ABC"), std::string::npos) << filed[5];
    std::vector<std::string> progress = kStages;
    progress.push_back("You have a New Mail!!");
    EXPECT_EQ(lines(first->err()), progress);
    EXPECT_FALSE(existsNoCase(setup.dir.file("work/log.$$$")));
    EXPECT_TRUE(existsNoCase(setup.dir.file("Member.txt")));

    // The room and the title on the first two lines come back in the label of the filed article;
    // the escaped CP932 bytes come back as UTF-8 in its text.
    const std::string upload = "W COMP\r\nMy new rig\r\n\x8a\xbf\x8e\x9a\r\nde JA1+++\r\n.\r\n";
    writeFileAtomic(setup.dir.file("up/upfile.txt"), upload);
    auto second = setup.call(true);
    ASSERT_EQ(second->wait(), 0) << second->err();
    filed = lines(second->out());
    ASSERT_EQ(filed.size(), 1u) << second->out();
    EXPECT_NE(filed[0].find("\"label\":\"COMP #0001/JA1+++  [My new rig ]\""), std::string::npos) << filed[0];
    EXPECT_NE(filed[0].find("\"text\":[\"漢字\",\"de JA1+++\","), std::string::npos) << filed[0];
    // Sent is sent: the block the board answered moved to the sent file beside the upload file.
    EXPECT_EQ(readFileBytes(setup.dir.file("up/upfile.txt")), "");
    EXPECT_EQ(readFileBytes(setup.dir.file("up/Sent.TXT")), upload);

    auto third = setup.call();
    ASSERT_EQ(third->wait(), 0) << third->err();
    EXPECT_EQ(third->out(), "");
    // Every call's capture is kept, also the one of which nothing was filed, and the last says so.
    const std::vector<std::string> kept = keptCalls(setup.dir);
    // An assertion that ends the test, since kept[1] and kept[2] are used below.
    ASSERT_EQ(kept.size(), 3u);
    progress = kStages;
    progress.push_back("mirview-call: nothing was filed; the capture is kept: " + kept[2]);
    EXPECT_EQ(lines(third->err()), progress);
    EXPECT_NE(readFileBytes(kept[1]).value_or("").find("My new rig"), std::string::npos);
}

TEST(BoardTools, AFillOfMoreThanTenThousandArticlesKeepsEveryOneAndACallFilesThemAll) {
    // About 2.1 KB an article: past the 9,999 that four digits can name.
    SimSetup setup({"--fill", "22000000"});
    ASSERT_EQ(setup.slave.rfind("/dev/pts/", 0), 0u) << setup.slave;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(setup.dir.file("board/TEST"))) {
        (void)entry;
        ++files;
    }
    // 22,000,000 bytes at about 2.1 KB each make roughly 10,500 articles; with 10,000 or fewer the
    // five-digit names below would go untested.
    ASSERT_GT(files, 10000u);
    // Numbered from 1 without a gap, each file the article of its own number.
    const Bytes title = utf8ToCp932("大量の記事 ").value();
    // The first and the last article, and those on both sides of the step from four digits to
    // five.
    for (std::size_t number : {std::size_t{1}, std::size_t{9999}, std::size_t{10000}, std::size_t{10001}, files}) {
        SCOPED_TRACE(number);
        char name[32];
        // The width of four is a minimum: 1 gives 0001.TXT and 10000 gives 10000.TXT, with nothing
        // cut off.
        std::snprintf(name, sizeof name, "board/TEST/%04zu.TXT", number);
        const Lines article = readLinesOrThrow(setup.dir.file(name));
        ASSERT_GE(article.size(), 3u);
        EXPECT_EQ(article[0], "JG1FIL");
        // The fill counts its titles from 0 and its files from 1, so file 0001 carries the number
        // 0.
        EXPECT_EQ(article[2], title + std::to_string(number - 1));
    }

    auto call = setup.call(false, {"--summary"});
    ASSERT_EQ(call->wait(), 0) << call->err();
    // The five seeded room articles and the mail, then every article of the fill.
    EXPECT_EQ(call->out(), "{\"filed\":" + std::to_string(files + 6) + ",\"mail\":1,\"members\":6}\n");
}

TEST(BoardTools, StreamWithNulBytesCrLineEndsAndEchoedPromptsIsFiledWhole) {
    SimSetup setup({"--nul", "--cr-only", "--prompt-on-empty"});
    auto call = setup.call();
    ASSERT_EQ(call->wait(), 0) << call->err();
    // The same six articles as from a plain stream: none lost and none split in two.
    EXPECT_EQ(lines(call->out()).size(), 6u) << call->out();
}

TEST(BoardTools, ACtrlZFromTheBoardIsAByteOfTheArticleAndTheArticlesAfterItAreFiled) {
    Child help({tool("rbbs-sim"), "--help"});
    ASSERT_EQ(help.wait(), 0);
    EXPECT_NE(help.out().find("--ctrl-z"), std::string::npos) << help.out();

    SimSetup setup({"--ctrl-z"});
    auto call = setup.call();
    ASSERT_EQ(call->wait(), 0) << call->err();
    std::vector<std::string> filed = lines(call->out());
    ASSERT_EQ(filed.size(), 6u) << call->out();
    EXPECT_NE(filed[0].find("\"label\":\"SALON #0001/JR1ABC"), std::string::npos) << filed[0];
    // The byte is kept in the article's text and printed as a JSON escape.
    EXPECT_NE(filed[0].find("\\u001a"), std::string::npos) << filed[0];
    // The mail is filed last, so finding it shows that the Ctrl-Z in the first article did not end
    // the reading.
    EXPECT_NE(filed[5].find("\"label\":\"JA1+++ #0001/JR1ABC"), std::string::npos) << filed[5];
    EXPECT_FALSE(existsNoCase(setup.dir.file("work/log.$$$")));
}

TEST(BoardTools, TerminationCancelsTheCallAndFilesWhatCameIn) {
    // Without a prompt from the board the call stays in the connected stage, so the signal reaches
    // it midway.
    SimSetup setup({"--no-prompt"});
    auto call = setup.call();
    EXPECT_EQ(call->errLine(), kCallConnecting);
    // Waiting for this line makes sure the signal is not sent before the connection stands.
    EXPECT_EQ(call->errLine(), kCallConnected);
    call->signal(SIGTERM);
    // The program's own exit status: had SIGTERM simply killed it, wait() would give 143.
    EXPECT_EQ(call->wait(), 130);
    EXPECT_EQ(call->out(), "");
    EXPECT_FALSE(existsNoCase(setup.dir.file("work/log.$$$")));
    ASSERT_EQ(keptCalls(setup.dir).size(), 1u);
    // The TNC was hung up, so the next call finds it in command mode and connects.
    auto next = setup.call();
    EXPECT_EQ(next->errLine(), kCallConnecting);
    EXPECT_EQ(next->errLine(), kCallConnected);
    next->signal(SIGINT);
    EXPECT_EQ(next->wait(), 130);
    EXPECT_EQ(keptCalls(setup.dir).size(), 2u);
}

// A capture of which not everything could be filed (here Member.txt cannot be written): it stays
// for a later reading, standard error names it, and the call fails.
TEST(BoardTools, ACaptureNotFiledWholeIsKeptAndNamed) {
    SimSetup setup;
    // A capture left by an earlier call; the board's articles are appended to it.
    std::string leftOver;
    char header[64];
    for (int i = 1; i <= 3; ++i) {
        std::snprintf(header, sizeof header, "[SALON %04d] QQ1ABC 12/20 21:05         1 Old\r\n", i);
        leftOver += header;
        leftOver += "x\r\n-----\r\n";
    }
    // Made before the call starts, so that its attempt to write the member list fails.
    std::filesystem::create_directory(setup.dir.file("Member.txt"));  // no file can replace it
    writeFileAtomic(setup.dir.file("work/log.$$$"), leftOver);
    auto call = setup.call(false, {"--summary"});
    EXPECT_EQ(call->wait(), 1) << call->err();
    EXPECT_NE(call->err().find("Member.txt"), std::string::npos) << call->err();
    ASSERT_EQ(keptCalls(setup.dir).size(), 1u);
    const std::string capture = keptCalls(setup.dir)[0];
    EXPECT_NE(call->err().find("the capture is kept: " + capture), std::string::npos) << call->err();
    const Bytes kept = readFileBytes(capture).value_or("");
    // The earlier text must stand unchanged at the start, with more behind it.
    EXPECT_TRUE(kept.size() > leftOver.size() && kept.compare(0, leftOver.size(), leftOver) == 0)
        << "the capture is kept as it was, " << kept.size() << " bytes";
    // The search starts behind the earlier text, so only what this call received can match.
    EXPECT_NE(kept.find("*** DISCONNECTED", leftOver.size()), std::string::npos) << "the call's own text is kept too";
}

TEST(BoardTools, PortThatCannotBeOpenedEndsWithTheMessage) {
    SimSetup setup;
    // Replaces the settings written by the setup, leaving only a port that does not exist.
    writeFileAtomic(setup.dir.file("MIRVIEW.INI"), "[Comm]\r\nCommPort=" + setup.dir.file("no-such-tty") + "\r\n");
    auto call = setup.call();
    EXPECT_EQ(call->wait(), 1);
    // The message is all of standard error, so no stage may be announced before the port is open.
    EXPECT_EQ(call->err(), std::string(kPortOpenFailed) + "\n");
}

// The exit status tells a timer's log how the call ended, and standard error says why.
TEST(BoardTools, TheExitStatusSaysHowTheCallEnded) {
    struct Case {
        const char* name;
        std::vector<std::string> simOptions;
        std::string comm;
        int status;
        std::string said;
    };
    // Status 3 stands for a wait that ran out, 4 for a connection the TNC could not make and 1 for
    // a link that could not be opened. The timeouts are cut to 1 so that the silent cases end
    // soon.
    const std::vector<Case> cases = {
        {"no answer to the connect", {"--no-connect"}, "ConnectTimeout=1\r\n", 3, "*** CONNECTED to"},
        {"a board that never prompts", {"--no-prompt"}, "SilenceTimeout=1\r\n", 3, "SALON>"},
        {"the TNC cannot reach the board", {}, "RbbsCall=QQ9XXX\r\n", 4, "*** DISCONNECTED"},
        {"no AGW server", {}, "Link=agw\r\nAgwPort=1\r\n", 1, "127.0.0.1:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own simulator and data directory, so nothing carries over from the
        // case before.
        SimSetup setup(c.simOptions);
        SimSetup::writeSettings(setup.dir, setup.tnc, c.comm);
        auto call = setup.call();
        EXPECT_EQ(call->wait(), c.status) << call->err();
        EXPECT_NE(call->err().find(c.said), std::string::npos) << call->err();
    }
}

}  // namespace
}  // namespace mirview
