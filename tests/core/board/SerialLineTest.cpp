/*
 * Drives SerialLine from both ends: the test plays the device on the master of a pseudo-terminal
 * while the line reads and writes the slave. Line errors come from a scripted port instead, which
 * hands out chosen statuses and records the RTS changes. Where a call has to block, it runs on a
 * second thread that the test ends by a stop request or by closing the master. That thread is
 * joined before its result is read, because the result is a plain variable without a lock.
 */
#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "LineTestSupport.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using test::awaitCapture;
using test::captureIncoming;
using test::openLine;
using test::Pty;
using test::slurp;
using test::takeByte;
using test::TempDir;

TEST(Receive, GivesWhatCameAsItCameNulBytesToo) {
    Pty pty;
    auto line = openLine(pty);
    // The length is given because the text starts with a NUL, at which a plain literal would end
    // and leave nothing to send.
    const std::string sent("\0a\x83\x41\r\n", 6);
    pty.write(sent);
    std::string got;
    char buffer[64];
    // One receive may return only part of what was written, so the pieces are gathered until all
    // six bytes are there; a zero means the time ran out.
    while (got.size() < sent.size()) {
        const std::size_t n = line->receive(buffer, sizeof buffer, 10000);
        ASSERT_GT(n, 0u);
        got.append(buffer, n);
    }
    EXPECT_EQ(got, sent);
    EXPECT_EQ(line->receive(buffer, sizeof buffer, 20), 0u) << "nothing more came";
}

// The CR is added even when the text already ends in one, so "N1\r" goes out as "N1\r\r" and an
// empty text as a lone CR.
TEST(SendLine, AppendsOneCrAndSendsLongLinesWhole) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"N1\r", "N1\r\r"},
        {"", "\r"},
        {"\x03", "\x03\r"},
        {"C QQ0RBS\r", "C QQ0RBS\r\r"},
        {std::string(5000, 'w'), std::string(5000, 'w') + "\r"},
    };
    Pty pty;
    auto line = openLine(pty);
    for (const auto& [text, sent] : cases) {
        line->sendLine(text);
        EXPECT_EQ(pty.read(sent.size()), sent);
    }
    // Each read above took exactly the expected count, so a surplus byte from the last send would
    // still be waiting here.
    EXPECT_EQ(pty.readReady(), "");
    // The count returned includes the added CR: three bytes of text and one more.
    EXPECT_EQ(line->sendLine("N1\r"), 4u);
}

TEST(SendBytes, SendsTheBytesAsTheyStand) {
    Pty pty;
    auto line = openLine(pty);
    for (const std::string& data :
         {std::string("C QQ0RBS\r\r"), std::string("\x03", 1), std::string("a\0b", 3), std::string(5000, 'w')}) {
        line->sendBytes(data);
        EXPECT_EQ(pty.read(data.size()), data);
    }
    // Unlike sendLine, which sends a CR for an empty text, this puts nothing on the line.
    line->sendBytes("");
    EXPECT_EQ(pty.readReady(), "");
}

// A port that hands out a scripted status before every read, and once the script is done
// always has one more 'x' waiting.
class ScriptedStatusPort : public SerialPort {
public:
    std::deque<PortStatus> statuses;
    // Each level set, in call order, so that a repeated or missing change shows up in the
    // comparison.
    std::vector<bool> rts;

    bool setQueueSizes(std::uint32_t, std::uint32_t) override { return true; }
    bool setTimeouts(const CommTimeouts&) override { return true; }
    CommTimeouts timeouts() const override { return {}; }
    bool setLineParams(std::uint32_t, std::uint8_t) override { return true; }
    PortStatus clearCommError() override {
        if (statuses.empty()) return {0, 1};
        PortStatus s = statuses.front();
        statuses.pop_front();
        return s;
    }
    // Being ready at once lets a receive without a time limit return instead of blocking.
    PortWait waitReadable(const StopSignal&, int) override { return PortWait::Ready; }
    std::size_t read(char* buffer, std::size_t) override {
        buffer[0] = 'x';
        return 1;
    }
    PortWait waitWritable(const StopSignal&, int) override { return PortWait::Ready; }
    std::size_t write(const char*, std::size_t size) override { return size; }
    bool purgeInput() override { return true; }
    bool setRts(bool on) override {
        rts.push_back(on);
        return true;
    }
};

// A status is the error flags and the count of bytes waiting. In the first case the overflow drops
// RTS, the 9 bytes still waiting leave it down, and the count of 0 raises it again, which records
// {false, true}. An overflow that comes with another error leaves RTS alone.
TEST(Receive, OverflowAloneDropsRtsUntilTheInputIsReadEmpty) {
    struct Case {
        const char* name;
        std::vector<PortStatus> statuses;
        std::vector<bool> rts;
    };
    const std::vector<Case> cases = {
        {"overflow alone", {{kLineRxOver, 10}, {0, 9}, {0, 0}}, {false, true}},
        {"overflow with a framing error", {{kLineRxOver | kLineFrame, 10}, {0, 0}}, {}},
        {"receiver overrun", {{kLineOverrun, 10}, {0, 0}}, {}},
        {"no error", {{0, 0}, {0, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto port = std::make_unique<ScriptedStatusPort>();
        // Taken before the move, since the line owns the port afterwards; the reference holds as
        // long as the line lives.
        ScriptedStatusPort& fake = *port;
        fake.statuses.assign(c.statuses.begin(), c.statuses.end());
        SerialLine line(std::move(port));
        char byte = 0;
        for (std::size_t i = 0; i < c.statuses.size(); ++i) EXPECT_EQ(line.receive(&byte, 1, -1), 1u);
        EXPECT_EQ(fake.rts, c.rts);
    }
}

TEST(Stop, EndsAWaitOnASilentLineAndWritesNothingMore) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    CaptureFile capture;
    ASSERT_TRUE(capture.open(dir.file("log.$$$")));
    IncomingText incoming = captureIncoming(*line, capture);
    bool stopped = false;
    std::thread waiter([&] {
        try {
            incoming.waitFor({"SALON>"}, false, WaitLimit::none());
        } catch (const LineStopped&) {
            stopped = true;
        }
    });
    pty.write("SAL");
    // Once "SAL" is in the capture, the waiter has read it and is about to block, so the stop
    // meets a wait in progress.
    awaitCapture(dir.file("log.$$$"), "SAL");
    line->stop().request();
    waiter.join();
    EXPECT_TRUE(stopped);

    // Bytes that arrive after the stop must be neither handed out nor captured, which is why the
    // log still reads "SAL" at the end.
    pty.write("late");
    EXPECT_THROW(takeByte(incoming), LineStopped);
    char byte = 0;
    // A stopped line throws even with a zero time limit, where a silent one would return 0.
    EXPECT_THROW(line->receive(&byte, 1, 0), LineStopped);
    EXPECT_THROW(line->sendLine("B\r"), LineStopped);
    EXPECT_THROW(line->sendBytes("B\r"), LineStopped);
    capture.close();
    EXPECT_EQ(slurp(dir.file("log.$$$")), "SAL");
    EXPECT_EQ(pty.readReady(), "");
}

TEST(Stop, EndsASendThatTheLineDoesNotTake) {
    Pty pty;
    auto line = openLine(pty);
    line->setTimeouts({0xFFFFFFFFu, 0, 0, 0, 0});  // no write limit: only the stop ends it
    bool stopped = false;
    std::thread sender([&] {
        try {
            // Nobody reads the master, so 4 MiB is far more than the terminal buffers and the send
            // has to wait.
            line->sendLine(std::string(4 << 20, 'x'));
        } catch (const LineStopped&) {
            stopped = true;
        }
    });
    // The request may come before the send starts or while it waits; either way it must end in
    // LineStopped.
    line->stop().request();
    sender.join();
    EXPECT_TRUE(stopped);
}

TEST(SendLine, AWriteThatDoesNotGetThroughInTimeIsAnError) {
    Pty pty;
    auto line = openLine(pty);
    // Only the last value differs from the setting without a write limit; it turns the same stuck
    // send into a PortError.
    line->setTimeouts({0xFFFFFFFFu, 0, 0, 0, 50});
    EXPECT_THROW(line->sendLine(std::string(4 << 20, 'x')), PortError);
}

TEST(PortGone, EndsAWaitWithAnError) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    CaptureFile capture;
    ASSERT_TRUE(capture.open(dir.file("log.$$$")));
    IncomingText incoming = captureIncoming(*line, capture);
    std::string error;
    std::thread waiter([&] {
        try {
            incoming.waitFor({"SALON>"}, false, WaitLimit::none());
        } catch (const PortError& e) {
            error = e.what();
        }
    });
    // One character short of the awaited text, so the wait cannot be satisfied and is still open
    // when the master closes.
    pty.write("SALO");
    awaitCapture(dir.file("log.$$$"), "SALO");
    pty.closeMaster();
    waiter.join();
    // The message has to contain the device path, so that it tells which port was lost.
    EXPECT_NE(error.find(pty.slavePath()), std::string::npos) << error;
}

TEST(OpenPort, TakesTheDeviceForThisProgramAlone) {
    Pty pty;
    SerialLine first;
    SerialLine second;
    ASSERT_TRUE(first.openPort(pty.slavePath()));
    EXPECT_FALSE(second.openPort(pty.slavePath()));
    // A refused open leaves the line without a port.
    EXPECT_FALSE(second.hasPort());
    first.closePort();
    EXPECT_TRUE(second.openPort(pty.slavePath()));
    // Opening again on the same line lets go of the port it held first.
    EXPECT_TRUE(second.openPort(pty.slavePath()));
    // The second line still holds the device after reopening it, so the first is refused in its
    // turn.
    EXPECT_FALSE(first.openPort(pty.slavePath()));
}

TEST(OpenPort, RefusesNamesThatAreNoTerminal) {
    TempDir dir;
    writeFileAtomic(dir.file("plain"), "x");
    for (const Bytes& name : {dir.file("plain"), dir.file("missing"), Bytes("LPT1")}) {
        SerialLine line;
        EXPECT_FALSE(line.openPort(name)) << name;
        EXPECT_FALSE(line.hasPort()) << name;
    }
}

// COM numbers count from 1 and ttyS from 0, so "com10" in any case gives /dev/ttyS9 and COM0 gives
// nothing. A /dev path passes unchanged, while a bare "ttyS0" or trailing text as in "COM1x" is
// refused.
TEST(PortDevicePath, NamesTheDevice) {
    const std::vector<std::pair<Bytes, std::optional<std::string>>> cases = {
        {"COM1", "/dev/ttyS0"},           {"COM4", "/dev/ttyS3"},  {"com10", "/dev/ttyS9"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"COM0", std::nullopt},  {"COM", std::nullopt},
        {"COM1x", std::nullopt},          {"ttyS0", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [name, path] : cases) EXPECT_EQ(portDevicePath(name), path) << name;
}

}  // namespace
}  // namespace mirview
