#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "LineTestSupport.h"
#include "core/board/SerialLink.h"
#include "core/board/TermiosPort.h"

namespace mirview {
namespace {

using test::Pty;

// A real port that counts the purges of its input, so the scripted TNC can give its notice only
// after the link has thrown away what came before the connect, as a real TNC's comes seconds
// later.
class PurgeCountingPort : public SerialPort {
public:
    PurgeCountingPort(std::unique_ptr<SerialPort> port, std::atomic<int>& purges)
        : port_(std::move(port)), purges_(purges) {}

    bool setQueueSizes(std::uint32_t in, std::uint32_t out) override { return port_->setQueueSizes(in, out); }
    bool setTimeouts(const CommTimeouts& t) override { return port_->setTimeouts(t); }
    CommTimeouts timeouts() const override { return port_->timeouts(); }
    bool setLineParams(std::uint32_t baud, std::uint8_t bits) override { return port_->setLineParams(baud, bits); }
    PortStatus clearCommError() override { return port_->clearCommError(); }
    PortWait waitReadable(const StopSignal& stop, int ms) override { return port_->waitReadable(stop, ms); }
    std::size_t read(char* buffer, std::size_t size) override { return port_->read(buffer, size); }
    PortWait waitWritable(const StopSignal& stop, int ms) override { return port_->waitWritable(stop, ms); }
    std::size_t write(const char* data, std::size_t size) override { return port_->write(data, size); }
    bool purgeInput() override {
        const bool purged = port_->purgeInput();
        ++purges_;
        return purged;
    }
    bool setRts(bool on) override { return port_->setRts(on); }

private:
    std::unique_ptr<SerialPort> port_;
    std::atomic<int>& purges_;
};

// One exchange of the scripted TNC: the bytes it awaits from the link, and its answer.
struct TncStep {
    std::string awaited;
    std::string answer;
    bool afterPurge = false;  // the answer waits until the link has purged its input
};

// The TNC on the master side of the pseudo-terminal, running its script on a thread. Before each
// answer it looks a moment whether the link sent more than it should have before that answer;
// what it got is kept as "<bytes>" and the answers in between, in order.
class ScriptedTnc {
public:
    ScriptedTnc(Pty& pty, std::vector<TncStep> steps) : thread_([this, &pty, steps] { run(pty, steps); }) {}
    ~ScriptedTnc() {
        if (thread_.joinable()) thread_.join();
    }
    std::atomic<int>& purges() { return purges_; }

    // Waits for the script's end.
    std::string transcript() {
        if (thread_.joinable()) thread_.join();
        return transcript_;
    }

private:
    void run(Pty& pty, const std::vector<TncStep>& steps) {
        for (const TncStep& step : steps) {
            const std::string got = pty.read(step.awaited.size());
            transcript_ += "<" + got + ">";
            if (got != step.awaited) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (const std::string early = pty.readReady(); !early.empty()) {
                transcript_ += "<too early: " + early + ">";
                return;
            }
            if (step.afterPurge) {
                while (purges_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            pty.write(step.answer);
            transcript_ += step.answer;
        }
    }

    std::atomic<int> purges_{0};
    std::string transcript_;
    std::thread thread_;
};

std::unique_ptr<SerialLine> lineWatchedBy(const Pty& pty, ScriptedTnc& tnc) {
    std::unique_ptr<SerialPort> port = openTermiosPort(pty.slavePath());
    EXPECT_NE(port, nullptr);
    auto line = std::make_unique<SerialLine>(std::make_unique<PurgeCountingPort>(std::move(port), tnc.purges()));
    configureCallPort(*line, 19200);
    return line;
}

ConnectRequest request() {
    ConnectRequest r;
    r.myCall = "JA1ABC";
    r.boardCall = "QQ0RBS";
    r.connectedNotice = "*** CONNECTED to";
    r.disconnectCommand = "D";
    r.connectTimeoutSeconds = 30;
    return r;
}

const std::string kPrompt = "\r\ncmd:";

// Everything the link receives within a guard time, until `count` bytes came.
std::string receiveFrom(SerialLink& link, std::size_t count) {
    std::string got;
    char buffer[256];
    while (got.size() < count) {
        const std::size_t n = link.receive(buffer, sizeof buffer, 10000);
        if (n == 0) break;
        got.append(buffer, n);
    }
    return got;
}

TEST(SerialLink, ConnectSendsEachCommandAfterThePromptOrHalfASecond) {
    Pty pty;
    // MYCALL gets no prompt: the connect goes after the half second.
    ScriptedTnc tnc(pty, {{"\x03\r", kPrompt},
                          {"8BITCONV ON\r", kPrompt},
                          {"MYCALL JA1ABC\r", ""},
                          {"C QQ0RBS V JA1DG1,JA1DG2\r\r", "\r\n*** connected TO QQ0RBS\rWelcome\r", true}});
    auto line = lineWatchedBy(pty, tnc);
    SerialLink link(*line);
    ConnectRequest r = request();
    r.tncInit = "8BITCONV ON; MYCALL JA1ABC";
    r.via = {"JA1DG1", "JA1DG2"};
    link.connect(r);
    EXPECT_EQ(tnc.transcript(), "<\x03\r>" + kPrompt + "<8BITCONV ON\r>" + kPrompt +
                                    "<MYCALL JA1ABC\r><C QQ0RBS V JA1DG1,JA1DG2\r\r>"
                                    "\r\n*** connected TO QQ0RBS\rWelcome\r");
    // The session begins right after the notice.
    EXPECT_EQ(receiveFrom(link, 16), " QQ0RBS\rWelcome\r");
}

TEST(SerialLink, DisconnectedWhileConnectingIsAnUnreachableBoardWithTheTncsLastLines) {
    Pty pty;
    ScriptedTnc tnc(pty, {{"\x03\r", kPrompt},
                          {"C QQ0RBS\r\r", "\r\n*** retry count exceeded\r\n*** DISCONNECTED fm QQ0RBS\r\n", true}});
    auto line = lineWatchedBy(pty, tnc);
    SerialLink link(*line);
    try {
        link.connect(request());
        ADD_FAILURE() << "connected";
    } catch (const BoardUnreachable& e) {
        EXPECT_EQ(e.lastLine(), "*** retry count exceeded\n*** DISCONNECTED fm QQ0RBS");
    }
    EXPECT_EQ(tnc.transcript(), "<\x03\r>" + kPrompt +
                                    "<C QQ0RBS\r\r>\r\n*** retry count exceeded\r\n"
                                    "*** DISCONNECTED fm QQ0RBS\r\n");
}

TEST(SerialLink, NoNoticeWithinTheConnectTimeOutIsATimedOutWait) {
    Pty pty;
    ScriptedTnc tnc(pty, {{"\x03\r", kPrompt}, {"C QQ0RBS\r\r", "", true}});
    auto line = lineWatchedBy(pty, tnc);
    SerialLink link(*line);
    ConnectRequest r = request();
    r.connectTimeoutSeconds = 1;
    try {
        link.connect(r);
        ADD_FAILURE() << "connected";
    } catch (const WaitTimedOut& e) {
        EXPECT_EQ(e.awaited(), "*** CONNECTED to");
        EXPECT_EQ(e.seconds(), 1);
    }
    EXPECT_EQ(tnc.transcript(), "<\x03\r>" + kPrompt + "<C QQ0RBS\r\r>");
}

TEST(SerialLink, HangUpSendsCtrlCThenTheDisconnectCommandAndReturnsOnTheNotice) {
    Pty pty;
    ScriptedTnc tnc(pty, {{"\x03\r", kPrompt},
                          {"C QQ0RBS\r\r", "\r\n*** CONNECTED to QQ0RBS\r", true},
                          {"\x03\r", kPrompt},
                          {"D\r", "\r\n*** DISCONNECTED fm QQ0RBS\r"}});
    auto line = lineWatchedBy(pty, tnc);
    SerialLink link(*line);
    link.connect(request());
    // A time far beyond the guard time: only the notice lets it return. Should it not, the
    // guard time ends the test by taking the port away.
    std::future<void> hungUp = std::async(std::launch::async, [&] { link.hangUp(3600 * 1000); });
    if (hungUp.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the hang-up did not end on the notice";
        pty.closeMaster();
    }
    hungUp.get();
    EXPECT_EQ(tnc.transcript(), "<\x03\r>" + kPrompt + "<C QQ0RBS\r\r>\r\n*** CONNECTED to QQ0RBS\r<\x03\r>" + kPrompt +
                                    "<D\r>\r\n*** DISCONNECTED fm QQ0RBS\r");
    EXPECT_EQ(pty.readReady(), "");
}

TEST(SerialLink, HangUpEndsWithinItsTimeWhenTheTncSaysNothing) {
    Pty pty;
    ScriptedTnc tnc(
        pty,
        {{"\x03\r", kPrompt}, {"C QQ0RBS\r\r", "\r\n*** CONNECTED to QQ0RBS\r", true}, {"\x03\r", ""}, {"D\r", ""}});
    auto line = lineWatchedBy(pty, tnc);
    SerialLink link(*line);
    link.connect(request());
    link.hangUp(300);
    EXPECT_EQ(tnc.transcript(), "<\x03\r>" + kPrompt + "<C QQ0RBS\r\r>\r\n*** CONNECTED to QQ0RBS\r<\x03\r><D\r>");
    // Once down, a second hang-up sends nothing.
    link.hangUp(300);
    EXPECT_EQ(pty.readReady(), "");
}

}  // namespace
}  // namespace mirview
