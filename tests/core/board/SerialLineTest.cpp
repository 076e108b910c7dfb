#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>
#include <deque>
#include <thread>

#include "LineTestSupport.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using test::awaitCapture;
using test::openLine;
using test::Pty;
using test::slurp;
using test::TempDir;

struct WaitCase {
    const char* name;
    std::string stream;
    std::string target;
    std::string consumed;  // what the capture holds after the wait and one more read
};

TEST(WaitFor, MatchesFirstOccurrenceAndConsumesNothingAfterIt) {
    const std::vector<WaitCase> cases = {
        {"restart inside a partial match", "SASALON>x", "SALON>", "SASALON>x"},
        {"one-byte target", "ab>c>d", ">", "ab>c"},
        {"NUL bytes between", std::string("\0S\0ALON>x", 9), "SALON>", "SALON>x"},
        {"notice after stray asterisks", "** *** CONNECTED to QQ0RBS", "*** CONNECTED to", "** *** CONNECTED to "},
        {"double-byte text before", "\x83\x41\x83\x43SALON>\x82\xa0", "SALON>", "\x83\x41\x83\x43SALON>\x82"},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Pty pty;
        auto line = openLine(pty);
        ASSERT_TRUE(OpenCapture(*line, dir.file("log.$$$")));
        pty.write(c.stream);
        EXPECT_TRUE(WaitFor(*line, c.target));
        Bytes next;
        EXPECT_EQ(ReadPortChar(*line, next), 1u);
        EXPECT_EQ(next, c.consumed.substr(c.consumed.size() - 1));
        ASSERT_TRUE(CloseCapture(*line));
        EXPECT_EQ(slurp(dir.file("log.$$$")), c.consumed);
    }
}

TEST(WaitFor, CaptureOpenedAfterTheNoticeBeginsWithTheRestOfItsLine) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    pty.write("cmd:** *** CONNECTED to QQ0RBS\r\nWelcome\r\nSALON>");
    ASSERT_TRUE(WaitFor(*line, "*** CONNECTED to"));
    ASSERT_TRUE(OpenCapture(*line, dir.file("log.$$$")));
    ASSERT_TRUE(WaitFor(*line, "SALON>"));
    ASSERT_TRUE(CloseCapture(*line));
    EXPECT_EQ(slurp(dir.file("log.$$$")), " QQ0RBS\r\nWelcome\r\nSALON>");
}

TEST(WaitFor, EmptyTargetIsRefusedWithoutReading) {
    Pty pty;
    auto line = openLine(pty);
    pty.write("x");
    EXPECT_FALSE(WaitFor(*line, ""));
    Bytes c;
    ReadPortChar(*line, c);
    EXPECT_EQ(c, "x");
}

TEST(ReadPortChar, NulGivesTheEmptyTextAndNeverReachesTheCapture) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    ASSERT_TRUE(OpenCapture(*line, dir.file("log.$$$")));
    pty.write(std::string("\0a", 2));
    Bytes c = "junk";
    EXPECT_EQ(ReadPortChar(*line, c), 0u);
    EXPECT_EQ(c, "");
    EXPECT_EQ(ReadPortChar(*line, c), 1u);
    EXPECT_EQ(c, "a");
    CloseCapture(*line);
    EXPECT_EQ(slurp(dir.file("log.$$$")), "a");
}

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
        SendLine(*line, text);
        EXPECT_EQ(pty.read(sent.size()), sent);
    }
    EXPECT_EQ(pty.readReady(), "");
    EXPECT_EQ(SendLine(*line, "N1\r"), 4u);
}

TEST(SendFile, SplitsLinesAtCrLfLoneCrAndLoneLf) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\r\n\r\nb\r\n", "a\r\rb\r"},
        {"x\ny\rz", "x\ry\rz\r"},
        {std::string("x\r\ny\0z\r\n", 8), "x\ry\r"},
        {"\n", "\r"},
        {"", ""},
    };
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    for (const auto& [content, sent] : cases) {
        writeFileAtomic(dir.file("UpFile.TXT"), content);
        SendFile(*line, dir.file("upfile.txt"));
        EXPECT_EQ(pty.read(sent.size()), sent);
        EXPECT_EQ(pty.readReady(), "");
    }
    EXPECT_THROW(SendFile(*line, dir.file("missing.txt")), FileError);
}

TEST(Capture, OpensOnceAppendsAndNamesAPathItCannotCreate) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    writeFileAtomic(dir.file("LOG.$$$"), "left over\r\n");
    EXPECT_FALSE(CloseCapture(*line));
    ASSERT_TRUE(OpenCapture(*line, dir.file("log.$$$")));
    EXPECT_FALSE(OpenCapture(*line, dir.file("other.$$$")));
    pty.write("new");
    ASSERT_TRUE(WaitFor(*line, "new"));
    EXPECT_TRUE(CloseCapture(*line));
    EXPECT_FALSE(CloseCapture(*line));
    EXPECT_EQ(slurp(dir.file("LOG.$$$")), "left over\r\nnew");
    EXPECT_FALSE(existsNoCase(dir.file("other.$$$")));

    const std::string missing = dir.file("no-such-dir/log.$$$");
    try {
        OpenCapture(*line, missing);
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_FALSE(line->captureOpen());
}

// A port that hands out a scripted status before every character.
class ScriptedStatusPort : public SerialPort {
public:
    std::deque<PortStatus> statuses;
    std::vector<bool> rts;

    bool setQueueSizes(std::uint32_t, std::uint32_t) override { return true; }
    bool setTimeouts(const CommTimeouts&) override { return true; }
    CommTimeouts timeouts() const override { return {}; }
    bool setLineParams(std::uint32_t, std::uint8_t) override { return true; }
    PortStatus clearCommError() override {
        PortStatus s = statuses.front();
        statuses.pop_front();
        return s;
    }
    PortWait waitReadable(const StopSignal&) override { return PortWait::Ready; }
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

TEST(ReadPortChar, OverflowAloneDropsRtsUntilTheInputIsReadEmpty) {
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
        ScriptedStatusPort& fake = *port;
        fake.statuses.assign(c.statuses.begin(), c.statuses.end());
        SerialLine line(std::move(port));
        Bytes ch;
        for (std::size_t i = 0; i < c.statuses.size(); ++i) ReadPortChar(line, ch);
        EXPECT_EQ(fake.rts, c.rts);
    }
}

TEST(Stop, EndsAWaitOnASilentLineAndWritesNothingMore) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    ASSERT_TRUE(OpenCapture(*line, dir.file("log.$$$")));
    bool stopped = false;
    std::thread waiter([&] {
        try {
            WaitFor(*line, "SALON>");
        } catch (const LineStopped&) {
            stopped = true;
        }
    });
    pty.write("SAL");
    awaitCapture(dir.file("log.$$$"), "SAL");
    line->stop().request();
    waiter.join();
    EXPECT_TRUE(stopped);

    pty.write("late");
    Bytes c;
    EXPECT_THROW(ReadPortChar(*line, c), LineStopped);
    EXPECT_THROW(SendLine(*line, "B\r"), LineStopped);
    CloseCapture(*line);
    EXPECT_EQ(slurp(dir.file("log.$$$")), "SAL");
    EXPECT_EQ(pty.readReady(), "");
}

TEST(Stop, EndsASendThatTheLineDoesNotTake) {
    Pty pty;
    auto line = openLine(pty);
    SetTimeouts(line->port(), 0xFFFFFFFFu, 0, 0, 0, 0);  // no write limit: only the stop ends it
    bool stopped = false;
    std::thread sender([&] {
        try {
            SendLine(*line, std::string(4 << 20, 'x'));
        } catch (const LineStopped&) {
            stopped = true;
        }
    });
    line->stop().request();
    sender.join();
    EXPECT_TRUE(stopped);
}

TEST(SendLine, AWriteThatDoesNotGetThroughInTimeIsAnError) {
    Pty pty;
    auto line = openLine(pty);
    SetTimeouts(line->port(), 0xFFFFFFFFu, 0, 0, 0, 50);
    EXPECT_THROW(SendLine(*line, std::string(4 << 20, 'x')), PortError);
}

TEST(PortGone, EndsAWaitWithAnError) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    ASSERT_TRUE(OpenCapture(*line, dir.file("log.$$$")));
    std::string error;
    std::thread waiter([&] {
        try {
            WaitFor(*line, "SALON>");
        } catch (const PortError& e) {
            error = e.what();
        }
    });
    pty.write("SALO");
    awaitCapture(dir.file("log.$$$"), "SALO");
    pty.closeMaster();
    waiter.join();
    EXPECT_NE(error.find(pty.slavePath()), std::string::npos) << error;
}

TEST(OpenPort, TakesTheDeviceForThisProgramAlone) {
    Pty pty;
    auto first = OpenPort(pty.slavePath());
    ASSERT_TRUE(first);
    EXPECT_FALSE(OpenPort(pty.slavePath()));
    first.reset();
    EXPECT_TRUE(OpenPort(pty.slavePath()));
}

TEST(OpenPort, RefusesNamesThatAreNoTerminal) {
    TempDir dir;
    writeFileAtomic(dir.file("plain"), "x");
    EXPECT_FALSE(OpenPort(dir.file("plain")));
    EXPECT_FALSE(OpenPort(dir.file("missing")));
    EXPECT_FALSE(OpenPort("LPT1"));
}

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
