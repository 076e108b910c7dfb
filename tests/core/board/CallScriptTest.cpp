/*
 * Plays the call script over a pseudo-terminal against a scripted TNC and board, and checks the
 * bytes sent, the capture file, the reported stages and the outcome. The script writes through
 * SerialLink and SerialLine to a port wrapper on the slave side; a board thread reads the master
 * side one CR-ended line at a time and answers according to BoardOptions. The wrapper also signals
 * when the script has thrown its input away, and the board holds its connect answer until then.
 * Further tests take smaller parts alone: the conversion of an upload and the reading of the
 * settings.
 */
#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <atomic>
#include <functional>
#include <thread>

#include "LineTestSupport.h"
#include "core/board/SerialLink.h"
#include "core/board/TermiosPort.h"
#include "core/capture/CaptureReader.h"
#include "core/settings/SideFiles.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using test::openLine;
using test::Pty;
using test::RecordingSink;
using test::slurp;
using test::TempDir;

// Passes everything to the real port and tells when the input was thrown away, so the board
// answers the connect line only once its answer can no longer be thrown away with it.
class PurgeWatch : public SerialPort {
public:
    explicit PurgeWatch(std::unique_ptr<SerialPort> inner) : inner_(std::move(inner)) {}
    bool setQueueSizes(std::uint32_t i, std::uint32_t o) override { return inner_->setQueueSizes(i, o); }
    bool setTimeouts(const CommTimeouts& t) override { return inner_->setTimeouts(t); }
    CommTimeouts timeouts() const override { return inner_->timeouts(); }
    bool setLineParams(std::uint32_t b, std::uint8_t d) override { return inner_->setLineParams(b, d); }
    PortStatus clearCommError() override { return inner_->clearCommError(); }
    PortWait waitReadable(const StopSignal& s, int t) override { return inner_->waitReadable(s, t); }
    std::size_t read(char* b, std::size_t n) override { return inner_->read(b, n); }
    PortWait waitWritable(const StopSignal& s, int t) override { return inner_->waitWritable(s, t); }
    std::size_t write(const char* d, std::size_t n) override { return inner_->write(d, n); }
    bool setRts(bool on) override { return inner_->setRts(on); }
    bool purgeInput() override {
        bool ok = inner_->purgeInput();
        // Raised after the real purge has returned: raised before it, the board could answer in
        // between and lose the answer. The signal serves as a latch here and is not reset, so a
        // later wait for it returns at once.
        purged.request();
        return ok;
    }
    StopSignal purged;

private:
    std::unique_ptr<SerialPort> inner_;
};

// The connected line is cut in two on purpose. The capture starts right after this text, so the
// rest of the line, at the head of kGreeting, is the first thing captured.
const std::string kNotice = "*** CONNECTED to";
const std::string kGreeting = " QQ0RBS\r\n\x82\xe6\x82\xa4\x82\xb1\x82\xbb\r\n";
const std::string kListing = "\r\n  SALON #0001 JR1ABC \x83\x65\x83\x58\x83\x67\r\n  INFO  #0002 JH1XYZ info\r\n";
// Two articles in the capture layout, with a NUL and a line that ends in CR alone.
const std::string kArticles = std::string(
                                  "\r\n[SALON 0001] JR1ABC 26/12/20 09:01     14 \x83\x65\x83\x58\x83\x67\r\n"
                                  "line 1\r\n") +
                              '\0' +
                              "line 2\r"
                              "----- End of Message -----\r\n"
                              "[INFO 0002] JH1XYZ 26/12/20 09:02      4 info\r\n"
                              "body\r\n"
                              "----- End of Message -----\r\n";
const std::string kBye = "\r\n73!\r\n*** DISCONNECTED";

struct BoardOptions {
    bool answerConnect = true;
    bool refuseConnect = false;  // the TNC answers the connect with its disconnected notice
    bool promptOnEmpty = false;  // prints the prompt again for an empty line
    bool withholdPrompt = false;
    std::string hangUpOn;        // closes the line when this command comes
    std::string dropLinkOn;      // the link goes down (the TNC's disconnected notice) at this command
    int blockAnswerDelayMs = 0;  // how long the board takes to answer a write block
};

// The TNC and the board on the test's side of the line, one line at a time.
class ScriptedBoard {
public:
    ScriptedBoard(Pty& pty, PurgeWatch& watch, BoardOptions options)
        : pty_(pty), watch_(watch), o_(std::move(options)), quit_(::eventfd(0, EFD_CLOEXEC)) {
        // The thread starts in the constructor's body, when the members declared after thread_ are
        // initialized too; run() uses them from its first line on.
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedBoard() {
        finish();
        ::close(quit_);
    }
    // Ends the board; gives what it received.
    std::string finish() {
        // The check lets finish be called again, as the destructor does after a test has called
        // it. The join comes before received_ is read, so the thread can no longer be writing to
        // it.
        if (thread_.joinable()) {
            std::uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(quit_, &one, sizeof one);
            thread_.join();
        }
        return received_;
    }
    // Everything sent after the connected notice up to the disconnect notice, NULs left out.
    std::string captured() const {
        std::string s = sent_;
        std::size_t begin = s.find(kNotice);
        if (begin == std::string::npos) return "";
        s = s.substr(begin + kNotice.size());
        // Through the end of the disconnected notice's line.
        std::size_t end = s.find("*** DISCONNECTED");
        // Keeps the CR that ends the notice's line but not the LF after it: from "***
        // DISCONNECTED", CR, LF, "cmd:" the result ends with the CR, which is where a completed
        // call's capture stops.
        if (end != std::string::npos) s = s.substr(0, s.find_first_of("\r\n", end) + 1);
        std::erase(s, '\0');
        return s;
    }
    std::size_t receivedAtFirstPrompt() const { return receivedAtFirstPrompt_; }
    // Whether a command came before the board had answered every write block.
    bool commandBeforeBlockAnswer() const { return commandBeforeBlockAnswer_; }

private:
    void send(const std::string& bytes) {
        sent_ += bytes;
        pty_.write(bytes);
    }
    void prompt() {
        if (o_.withholdPrompt) return;
        // Recorded at the first prompt and not changed after that, so a test can see that the
        // script sent nothing more before the board was ready for it.
        if (receivedAtFirstPrompt_ == std::string::npos) receivedAtFirstPrompt_ = received_.size();
        send("SALON>");
    }
    bool awaitPurge() {
        // The quit event is watched along with the purge. Without it, finish would wait for ever
        // on a thread whose purge never comes. The result is false when quit alone ended the wait.
        pollfd fds[2] = {{watch_.purged.fd(), POLLIN, 0}, {quit_, POLLIN, 0}};
        ::poll(fds, 2, -1);
        return fds[0].revents & POLLIN;
    }
    // Reads what the line holds now, without waiting.
    void takeWaiting() {
        pollfd p{pty_.master(), POLLIN, 0};
        // A timeout of 0 makes poll return at once. The bytes go into the same two buffers that
        // run() fills, so looking ahead loses nothing.
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            ssize_t n = ::read(pty_.master(), buf, sizeof buf);
            if (n <= 0) return;
            received_.append(buf, static_cast<std::size_t>(n));
            pending_.append(buf, static_cast<std::size_t>(n));
        }
    }
    void run() {
        for (;;) {
            pollfd fds[2] = {{pty_.master(), POLLIN, 0}, {quit_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
            char buf[4096];
            ssize_t n = ::read(pty_.master(), buf, sizeof buf);
            if (n <= 0) return;
            received_.append(buf, static_cast<std::size_t>(n));
            pending_.append(buf, static_cast<std::size_t>(n));
            std::size_t cr;
            // A line that came in part stays in pending_ until its CR arrives: "C QQ0" and then
            // "RBS", CR give one line. The search starts anew on each turn because line() can
            // itself append to pending_ through takeWaiting.
            while ((cr = pending_.find('\r')) != std::string::npos) {
                std::string text = pending_.substr(0, cr);
                pending_.erase(0, cr + 1);
                if (!line(text)) return;
            }
        }
    }
    // Answers one line and returns false only when it has closed the master side, which ends the
    // thread. The order of the branches matters: text inside a write block is tested before the
    // board's commands, so an article line that reads "B" or is empty gets no answer.
    bool line(const std::string& text) {
        if (!text.empty() && text == o_.hangUpOn) {
            pty_.closeMaster();
            return false;
        }
        if (text == "\x03") {
            send("\r\ncmd:");
        } else if (text == "D") {
            send("\r\n*** DISCONNECTED\r\ncmd:");
            connected_ = false;
        } else if (text == "C QQ0RBS") {
            // An ending during the wait also returns true; run() then finds the quit event at its
            // next poll and stops there.
            if (!o_.answerConnect || !awaitPurge()) return true;
            if (o_.refuseConnect) {
                send("\r\nError - Invalid Command\r\n*** DISCONNECTED\r\ncmd:");
                return true;
            }
            // The notice follows "cmd:** " on the same line, so a script that looked for it just
            // at the start of a line would miss it.
            send("cmd:** " + kNotice + kGreeting);
            connected_ = true;
            prompt();
        } else if (connected_ && !o_.dropLinkOn.empty() && text == o_.dropLinkOn) {
            send("\r\n*** DISCONNECTED\r\ncmd:");
            connected_ = false;
        } else if (connected_ && text.rfind("W ", 0) == 0) {
            inBlock_ = true;
        } else if (inBlock_ && text != ".") {
            // The text of a write block: the board answers only at its end mark.
        } else if (connected_ && text == ".") {
            inBlock_ = false;
            if (o_.blockAnswerDelayMs > 0) {
                // The board holds its answer back and then looks at what has arrived meanwhile. At
                // the first block's end mark the second block may rightly be waiting already, so
                // the check looks for the list command alone.
                std::this_thread::sleep_for(std::chrono::milliseconds(o_.blockAnswerDelayMs));
                // The list command may only come once every block has had its answer.
                takeWaiting();
                if (pending_.find("N1\r") != std::string::npos) commandBeforeBlockAnswer_ = true;
            }
            prompt();
        } else if (text.empty()) {
            if (connected_ && o_.promptOnEmpty) prompt();
        } else if (text == "N1") {
            send(kListing);
            prompt();
        } else if (text == "RN0") {
            send(kArticles);
            prompt();
        } else if (text == "B") {
            send(kBye + "\r\ncmd:");
            connected_ = false;
        } else if (connected_) {
            send("\r\n?\r\n");
            prompt();
        }
        return true;
    }

    Pty& pty_;
    PurgeWatch& watch_;
    BoardOptions o_;
    int quit_;
    std::thread thread_;
    std::string received_;
    std::string pending_;  // received, not yet taken as lines
    std::string sent_;
    bool connected_ = false;
    bool inBlock_ = false;
    bool commandBeforeBlockAnswer_ = false;
    std::size_t receivedAtFirstPrompt_ = std::string::npos;
};

BoardOptions boardThat(bool BoardOptions::*flag, bool value) {
    BoardOptions o;
    o.*flag = value;
    return o;
}

// What a call with default settings and no upload sends. Each command goes out with a second CR,
// which reaches the board as an empty line; the board ignores that line unless promptOnEmpty is
// set.
const std::string kDefaultLine =
    "\x03\r"
    "C QQ0RBS\r\r"
    "N1\r\r"
    "RN0\r\r"
    "B\r\r";

// The call's defaults, with the work and upload directories in `dir`.
Settings defaultsIn(const TempDir& dir) {
    Settings settings = SettingsFile(dir.file("MIRVIEW.INI")).read(Reader::BoardCall);
    settings.tmpDir = dir.path();
    settings.upFile = dir.path();
    return settings;
}

CallSettings defaultSettings(const TempDir& dir) { return callSettingsFor(defaultsIn(dir), false); }

struct Call {
    explicit Call(BoardOptions options = {}) {
        // The wrapper moves into the SerialLine, which owns it from then on, so the plain pointer
        // is taken first. The board comes last, because its thread starts at once and needs both
        // the pty and the watch.
        auto w = std::make_unique<PurgeWatch>(openTermiosPort(pty.slavePath()));
        watch = w.get();
        line = std::make_unique<SerialLine>(std::move(w));
        configureCallPort(*line, 19200);
        link = std::make_unique<SerialLink>(*line);
        board = std::make_unique<ScriptedBoard>(pty, *watch, std::move(options));
    }
    // Leaves the capture open, so that a test can look at its state after the call; run closes it
    // so that the file can be read.
    CallOutcome start(const CallSettings& settings) { return runCallScript(*link, capture, settings, sink); }
    CallOutcome run(const CallSettings& settings) {
        CallOutcome outcome = start(settings);
        capture.close();
        return outcome;
    }
    Pty pty;
    PurgeWatch* watch = nullptr;
    std::unique_ptr<SerialLine> line;
    std::unique_ptr<SerialLink> link;
    CaptureFile capture;
    // Declared after the pty and the line, and so destroyed before them: its destructor joins the
    // thread that still uses the pty and the watch.
    std::unique_ptr<ScriptedBoard> board;
    RecordingSink sink;
};

const std::vector<std::string> kAllStages = {kCallConnecting, kCallConnected, kCallListing, kCallReading,
                                             kCallQuitting};

TEST(CallScript, SendsTheTableOfBytesAndCapturesFromTheNoticeToTheDisconnect) {
    TempDir dir;
    Call call;
    CallOutcome outcome = call.run(defaultSettings(dir));
    EXPECT_EQ(outcome.end, CallEnd::Completed) << outcome.message;
    EXPECT_EQ(call.board->finish(), kDefaultLine);
    // The prompts belong to the capture, the NUL between the article's lines is dropped, and the
    // end is the CR of the disconnected line, without the LF and the "cmd:" that follow it.
    EXPECT_EQ(slurp(dir.file("log.$$$")), kGreeting + "SALON>" + kListing + "SALON>" +
                                              std::string(kArticles).erase(kArticles.find('\0'), 1) + "SALON>" + kBye +
                                              "\r");
    EXPECT_EQ(slurp(dir.file("log.$$$")), call.board->captured());
    EXPECT_EQ(call.sink.texts(), kAllStages);
    EXPECT_EQ(call.sink.finishedCount(), 1);
}

TEST(CallScript, CaptureIsReadableAsALog) {
    TempDir dir;
    Call call;
    ASSERT_EQ(call.run(defaultSettings(dir)).end, CallEnd::Completed);
    ProgramState state;
    state.programDir = dir.path();
    state.roomNames() = {"  1. SALON    : x", "  2. INFO     : y"};
    buildTopLevel(state);
    CaptureReader reader(state);
    ReadResult result = reader.readFile(dir.file("log.$$$"), LoadMode::CallCapture, false);
    // The capture also holds the listing, which names the same two articles. A count of 2 shows
    // that the listing's lines were not filed as articles.
    EXPECT_EQ(result.filed, 2);
}

TEST(CallScript, UploadGoesOutAtTheFirstPromptBeforeTheListCommandAndStays) {
    TempDir dir;
    const std::string upload = "W SALON\r\nTitle \x83\x65\r\nbody\r\n.\r\n";
    writeFileAtomic(dir.file("upfile.txt"), upload);
    writeFileAtomic(dir.file("log.$$$"), "left over\r\n");
    Call call;
    CallOutcome outcome = call.run(callSettingsFor(defaultsIn(dir), true));
    EXPECT_EQ(outcome.end, CallEnd::Completed) << outcome.message;
    const std::string received = call.board->finish();
    EXPECT_EQ(received,
              "\x03\r"
              "C QQ0RBS\r\r"
              "W SALON\rTitle \x83\x65\rbody\r.\r"
              "N1\r\r"
              "RN0\r\r"
              "B\r\r");
    // The control character with its CR and the connect line with two CRs are 2 + 10 = 12 bytes;
    // no part of the upload may be among them.
    EXPECT_EQ(call.board->receivedAtFirstPrompt(), std::string("\x03\rC QQ0RBS\r\r").size());
    EXPECT_EQ(slurp(dir.file("upfile.txt")), upload);
    EXPECT_TRUE(outcome.uploadDelivered);
    // uploadSent holds the file's own bytes with their CR LF ends, not the converted form that
    // went over the line.
    EXPECT_EQ(outcome.uploadSent, upload);
    // A capture left over from an interrupted run is read with this one.
    EXPECT_EQ(slurp(dir.file("log.$$$")), "left over\r\n" + call.board->captured());
}

TEST(CallScript, BoardThatEchoesThePromptStillCompletesWithTheWholeCapture) {
    TempDir dir;
    // The empty line after a command now brings a second prompt. A script that took such a spare
    // prompt for the answer to its next command would run ahead and quit before the articles were
    // in.
    Call call(boardThat(&BoardOptions::promptOnEmpty, true));
    CallOutcome outcome = call.run(defaultSettings(dir));
    EXPECT_EQ(outcome.end, CallEnd::Completed) << outcome.message;
    EXPECT_EQ(call.board->finish(), kDefaultLine);
    const std::string capture = slurp(dir.file("log.$$$"));
    EXPECT_EQ(capture, call.board->captured());
    EXPECT_NE(capture.find("[INFO 0002]"), std::string::npos);
    EXPECT_TRUE(capture.ends_with(kBye + "\r"));
}

// A cancel ends the call at once; the capture holds what came in up to then, or there is none
// when the connected notice never came.
TEST(CallScript, CancelEndsTheCallAndKeepsWhatCameIn) {
    struct Case {
        const char* name;
        bool BoardOptions::*board;  // the board behaviour that keeps the call waiting
        bool value;
        std::optional<std::string> capture;  // nothing: no capture file
    };
    const std::vector<Case> cases = {
        {"while waiting for the prompt", &BoardOptions::withholdPrompt, true, kGreeting},
        {"before the connected notice", &BoardOptions::answerConnect, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Call call(boardThat(c.board, c.value));
        CallOutcome outcome;
        // start is used instead of run, because run would close the capture before the check on
        // isOpen below.
        std::thread worker([&] { outcome = call.start(defaultSettings(dir)); });
        if (c.capture) {
            // Once the file holds the whole greeting, the script is waiting for a prompt that
            // never comes, and that is where the cancel must strike.
            test::awaitCapture(dir.file("log.$$$"), *c.capture);
        } else {
            // The connect command is out once the TNC's earlier output was thrown away.
            while (!call.watch->purged.requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        call.link->stop().request();
        worker.join();
        EXPECT_EQ(outcome.end, CallEnd::Cancelled);
        EXPECT_EQ(call.sink.finishedCount(), 1);
        EXPECT_EQ(call.sink.texts().back(), kCallHangingUp);
        // The capture is opened when the connected notice arrives, so a cancel before that leaves
        // none open and no file behind.
        EXPECT_EQ(call.capture.isOpen(), c.capture.has_value());
        call.capture.close();
        // The TNC is hung up, so that the next call finds it in command mode.
        EXPECT_EQ(call.board->finish(), "\x03\rC QQ0RBS\r\r\x03\rD\r");
        if (c.capture) {
            EXPECT_EQ(slurp(dir.file("log.$$$")), *c.capture);
        } else {
            EXPECT_FALSE(existsNoCase(dir.file("log.$$$")));
        }
    }
}

TEST(CallScript, PortGoneMidCallEndsWithAMessageAndKeepsTheCapture) {
    TempDir dir;
    BoardOptions hangUp;
    hangUp.hangUpOn = "N1";
    Call call(hangUp);
    CallOutcome outcome = call.run(defaultSettings(dir));
    EXPECT_EQ(outcome.end, CallEnd::Failed);
    EXPECT_NE(outcome.message.find(call.pty.slavePath()), std::string::npos) << outcome.message;
    EXPECT_EQ(slurp(dir.file("log.$$$")), kGreeting + "SALON>");
}

TEST(CallScript, CaptureThatCannotBeCreatedEndsWithAMessageNamingIt) {
    TempDir dir;
    CallSettings settings = defaultSettings(dir);
    // The parent directory does not exist, so opening the capture fails. By then the board is
    // connected, which is why the TNC must still be hung up.
    settings.capturePath = dir.file("missing/log.$$$");
    Call call;
    CallOutcome outcome = call.run(settings);
    EXPECT_EQ(outcome.end, CallEnd::Failed);
    EXPECT_NE(outcome.message.find(settings.capturePath), std::string::npos) << outcome.message;
    EXPECT_EQ(call.board->finish(),
              "\x03\r"
              "C QQ0RBS\r\r"
              "\x03\rD\r");
}

// Each case spoils one setting, and the message must name the key the user has to correct. A Via
// path of eight stations and one with an empty entry are both refused. No board is on the line,
// since nothing may be sent.
TEST(CallScript, IncompleteSettingsDoNotStartTheCall) {
    // An empty work directory (none set, and no home for the default one) leaves the capture
    // no place of its own.
    const std::vector<std::pair<std::string, std::function<void(CallSettings&)>>> cases = {
        {"WaitForString", [](CallSettings& s) { s.prompt.clear(); }},
        {"RbbsCall", [](CallSettings& s) { s.boardCall.clear(); }},
        {"TmpDir", [](CallSettings& s) { s.capturePath = callSettingsFor(Settings{}, false).capturePath; }},
        {"Via", [](CallSettings& s) { s.via = "D1,D2,D3,D4,D5,D6,D7,D8"; }},
        {"Via", [](CallSettings& s) { s.via = "D1,,D2"; }},
        {"ConnectedString", [](CallSettings& s) { s.connectedNotice.clear(); }},
        {"CallSign",
         [](CallSettings& s) {
             s.link = "agw";
             s.myCall.clear();
         }},
        {"AgwPort",
         [](CallSettings& s) {
             s.link = "AGW";
             // The callsign is filled in so that the port is what is missing. The link's name is
             // in upper case here and in lower case above; both must count as AGW.
             s.myCall = "JA1ABC";
             s.agwPort = 0;
         }},
    };
    for (const auto& [key, change] : cases) {
        SCOPED_TRACE(key);
        TempDir dir;
        CallSettings settings = defaultSettings(dir);
        change(settings);
        Pty pty;
        auto line = openLine(pty);
        SerialLink link(*line);
        CaptureFile capture;
        RecordingSink sink;
        CallOutcome outcome = runCallScript(link, capture, settings, sink);
        EXPECT_EQ(outcome.end, CallEnd::Failed);
        EXPECT_NE(outcome.message.find(key), std::string::npos) << outcome.message;
        EXPECT_TRUE(sink.texts().empty());
        // With no stage reported and no byte on the line, the settings must have been checked
        // before the TNC was touched.
        EXPECT_EQ(pty.readReady(), "");
    }
}

// Each block of the upload is answered with a prompt of its own; the list command waits for
// the last of them, so every later wait matches the prompt of its own command.
TEST(CallScript, ListCommandWaitsForTheBoardsAnswerToEveryBlock) {
    TempDir dir;
    const std::string upload =
        "W SALON\r\nTitle one\r\nbody\r\n.\r\nW JA1XYZ\r\nTitle two\r\n\r\nbody\r\n\r\nde JA1ABC\r\n.\r\n";
    // The name differs in case from the one in the other upload test; the file must be found
    // either way.
    writeFileAtomic(dir.file("UpFile.TXT"), upload);
    BoardOptions slow;
    // The delay gives a list command sent too early the time to arrive while the board is still
    // holding back its answer to a block.
    slow.blockAnswerDelayMs = 100;
    Call call(slow);
    CallOutcome outcome = call.run(callSettingsFor(defaultsIn(dir), true));
    EXPECT_EQ(outcome.end, CallEnd::Completed) << outcome.message;
    EXPECT_FALSE(call.board->commandBeforeBlockAnswer());
    EXPECT_TRUE(outcome.uploadDelivered);
    EXPECT_EQ(slurp(dir.file("log.$$$")), call.board->captured());
    EXPECT_EQ(call.sink.texts(), kAllStages);
}

// A call that cannot go on ends with a message that says why; what came in stays in the
// capture, and the TNC is hung up unless the link is already down.
TEST(CallScript, EndsThatTellWhy) {
    struct Case {
        const char* name;
        std::function<void(BoardOptions&)> board;
        std::function<void(CallSettings&)> settings;
        CallEnd end;
        std::vector<std::string> inMessage;
        std::string received;                // what the TNC got
        std::optional<std::string> capture;  // nothing: no capture file
    };
    const std::string connect = "\x03\rC QQ0RBS\r\r";
    // The first two cases end with the link up or still being set up, so the TNC gets the hang-up
    // bytes; the last two have seen a disconnect notice and send nothing more. The capture of the
    // lost link stops at the notice itself, without the CR that a completed call's capture has.
    const std::vector<Case> cases = {
        {"no answer to the connect",
         [](BoardOptions& b) { b.answerConnect = false; },
         [](CallSettings& s) { s.connectTimeout = 1; },
         CallEnd::TimedOut,
         {"*** CONNECTED to", "1 秒"},
         connect + "\x03\rD\r",
         std::nullopt},
        {"a board that never prompts",
         [](BoardOptions& b) { b.withholdPrompt = true; },
         [](CallSettings& s) { s.silenceTimeout = 1; },
         CallEnd::TimedOut,
         {"SALON>", "1 秒"},
         connect + "\x03\rD\r",
         kGreeting},
        {"the TNC refuses the connect",
         [](BoardOptions& b) { b.refuseConnect = true; },
         [](CallSettings&) {},
         CallEnd::Unreachable,
         {kCallUnreachable, "Error - Invalid Command", "*** DISCONNECTED"},
         connect,
         std::nullopt},
        {"the link drops in the listing",
         [](BoardOptions& b) { b.dropLinkOn = "N1"; },
         [](CallSettings&) {},
         CallEnd::Failed,
         {kCallLinkLost},
         connect + "N1\r\r",
         kGreeting + "SALON>\r\n*** DISCONNECTED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        BoardOptions options;
        // The options are changed before the Call is built, because the board thread starts with
        // its own copy of them.
        c.board(options);
        CallSettings settings = defaultSettings(dir);
        c.settings(settings);
        Call call(options);
        CallOutcome outcome = call.run(settings);
        EXPECT_EQ(outcome.end, c.end);
        for (const std::string& part : c.inMessage)
            EXPECT_NE(outcome.message.find(part), std::string::npos) << outcome.message;
        EXPECT_EQ(call.board->finish(), c.received);
        if (c.capture)
            EXPECT_EQ(slurp(dir.file("log.$$$")), *c.capture);
        else
            EXPECT_FALSE(existsNoCase(dir.file("log.$$$")));
        EXPECT_FALSE(outcome.uploadDelivered);
    }
}

// CR LF, LF alone and CR alone each count as one line end and go out as a single CR. Empty lines
// are kept, and a last line without an end gets one: "x", LF, "y", CR, "z" becomes three lines
// with a CR each. A NUL cuts its line short, so "y", NUL, "z" sends just "y". Empty content stays
// empty.
TEST(UploadBytes, EachLineEndedByOneCr) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\r\n\r\nb\r\n", "a\r\rb\r"},
        {"x\ny\rz", "x\ry\rz\r"},
        {std::string("x\r\ny\0z\r\n", 8), "x\ry\r"},
        {"\n", "\r"},
        {"", ""},
    };
    for (const auto& [content, sent] : cases) EXPECT_EQ(uploadBytesToSend(content), sent);
    // Only a line that is exactly one dot ends a block: the dot with a space and the double dot do
    // not count, which leaves 2.
    EXPECT_EQ(uploadBlockCount("W A\r\nt\r\n.\r\n. \r\n..\r\nW B\r\nt\r\n.\r\n"), 2u);
}

// A call's [Comm] values in one line, so that whole settings compare at once.
std::string commLine(const CallSettings& s) {
    return std::to_string(s.baud) + " " + s.portName + " " + s.boardCall + " " + s.readNew + " " + s.prompt + " " +
           s.listNew + " " + s.quit;
}

TEST(CallSettings, ReadsTheCallsSettingsWithTheirDefaults) {
    TempDir dir;
    SettingsFile ini(dir.file("MIRVIEW.INI"));
    CallSettings defaults = readCallSettings(ini, false);
    EXPECT_EQ(commLine(defaults), "19200 COM1 QQ0RBS RN0 SALON> N1 B");
    EXPECT_EQ(defaults.capturePath, defaultWorkDir() + "log.$$$");
    EXPECT_EQ(defaults.uploadFile, "");

    writeFileAtomic(ini.path(),
                    "[Comm]\r\nBaudRate=9600\r\nCommPort=/dev/ttyUSB0\r\nRbbsCall=JA1RBS\r\nAllReadCommand=R\r\n"
                    "WaitForString=\x83\x41>\r\nNewReadString=L\r\nQuitRBBS=BYE\r\n[Dir]\r\nTmpDir=" +
                        dir.path() + "\r\nUpFile=" + dir.path() + "\r\n");
    writeFileAtomic(dir.file("UPFILE.TXT"), "W SALON\r\n");
    CallSettings s = readCallSettings(ini, true);
    // The prompt keeps its Shift-JIS bytes as they stand in the file, since it is compared with
    // what the board sends; directory settings are converted, as the last check shows.
    EXPECT_EQ(commLine(s), "9600 /dev/ttyUSB0 JA1RBS R \x83\x41> L BYE");
    EXPECT_EQ(s.capturePath, dir.file("log.$$$"));
    EXPECT_EQ(s.uploadFile, dir.file("UPFILE.TXT"));
    // The upload file is still there, so the empty name comes from the argument: a call without
    // upload does not pick it up.
    EXPECT_EQ(readCallSettings(ini, false).uploadFile, "");

    // Directory settings are Shift-JIS; the file system names are UTF-8.
    Settings work;
    work.tmpDir = "/work/\x83\x65/";
    EXPECT_EQ(callSettingsFor(work, false).capturePath, "/work/\xe3\x83\x86/log.$$$");
}

}  // namespace
}  // namespace mirview
