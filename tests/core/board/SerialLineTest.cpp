#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <chrono>
#include <csignal>
#include <deque>
#include <functional>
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
        ASSERT_TRUE(line->openCapture(dir.file("log.$$$")));
        pty.write(c.stream);
        EXPECT_TRUE(line->waitFor(c.target));
        EXPECT_EQ(line->readChar(), c.consumed.substr(c.consumed.size() - 1));
        ASSERT_TRUE(line->closeCapture());
        EXPECT_EQ(slurp(dir.file("log.$$$")), c.consumed);
    }
}

TEST(WaitFor, CaptureOpenedAfterTheNoticeBeginsWithTheRestOfItsLine) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    pty.write("cmd:** *** CONNECTED to QQ0RBS\r\nWelcome\r\nSALON>");
    ASSERT_TRUE(line->waitFor("*** CONNECTED to"));
    ASSERT_TRUE(line->openCapture(dir.file("log.$$$")));
    ASSERT_TRUE(line->waitFor("SALON>"));
    ASSERT_TRUE(line->closeCapture());
    EXPECT_EQ(slurp(dir.file("log.$$$")), " QQ0RBS\r\nWelcome\r\nSALON>");
}

TEST(WaitFor, EmptyTargetIsRefusedWithoutReading) {
    Pty pty;
    auto line = openLine(pty);
    pty.write("x");
    EXPECT_FALSE(line->waitFor(""));
    EXPECT_EQ(line->readChar(), "x");
}

TEST(ReadChar, NulGivesTheEmptyTextAndNeverReachesTheCapture) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    ASSERT_TRUE(line->openCapture(dir.file("log.$$$")));
    pty.write(std::string("\0a", 2));
    EXPECT_EQ(line->readChar(), "");
    EXPECT_EQ(line->readChar(), "a");
    line->closeCapture();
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
        line->sendLine(text);
        EXPECT_EQ(pty.read(sent.size()), sent);
    }
    EXPECT_EQ(pty.readReady(), "");
    EXPECT_EQ(line->sendLine("N1\r"), 4u);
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
        line->sendFile(dir.file("upfile.txt"));
        EXPECT_EQ(pty.read(sent.size()), sent);
        EXPECT_EQ(pty.readReady(), "");
    }
    EXPECT_THROW(line->sendFile(dir.file("missing.txt")), FileError);
}

TEST(Capture, OpensOnceAppendsAndNamesAPathItCannotCreate) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    writeFileAtomic(dir.file("LOG.$$$"), "left over\r\n");
    EXPECT_FALSE(line->closeCapture());
    ASSERT_TRUE(line->openCapture(dir.file("log.$$$")));
    EXPECT_FALSE(line->openCapture(dir.file("other.$$$")));
    pty.write("new");
    ASSERT_TRUE(line->waitFor("new"));
    EXPECT_TRUE(line->closeCapture());
    EXPECT_FALSE(line->closeCapture());
    EXPECT_EQ(slurp(dir.file("LOG.$$$")), "left over\r\nnew");
    EXPECT_FALSE(existsNoCase(dir.file("other.$$$")));

    const std::string missing = dir.file("no-such-dir/log.$$$");
    try {
        line->openCapture(missing);
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_FALSE(line->captureOpen());
}

// A port that hands out a scripted status before every character, and once the script is done
// always has one more 'x' waiting.
class ScriptedStatusPort : public SerialPort {
public:
    std::deque<PortStatus> statuses;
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

TEST(ReadChar, OverflowAloneDropsRtsUntilTheInputIsReadEmpty) {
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
        for (std::size_t i = 0; i < c.statuses.size(); ++i) line.readChar();
        EXPECT_EQ(fake.rts, c.rts);
    }
}

// A capture on a disk that takes nothing more (the file size limit, which holds for root too):
// the character whose write fails is read as 0xFF, the line goes on, and closing reports the
// bytes that could not be written.
TEST(Capture, AFailedWriteGivesFFAndCloseReportsItAndStaysOpen) {
    TempDir dir;
    const std::string path = dir.file("log.$$$");
    SerialLine line(std::make_unique<ScriptedStatusPort>());
    ASSERT_TRUE(line.openCapture(path));
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit none = old;
    none.rlim_cur = 0;
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &none);
    std::size_t failed = 0;
    std::size_t read = 0;
    for (int i = 0; i < 20000; ++i) {
        const Bytes c = line.readChar();
        if (c == "\xFF") ++failed;
        if (c == "x") ++read;
    }
    std::string closeError;
    try {
        line.closeCapture();
    } catch (const FileError& e) {
        closeError = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_GT(failed, 0u);
    EXPECT_EQ(failed + read, 20000u);
    EXPECT_NE(closeError.find(path), std::string::npos) << closeError;
    EXPECT_TRUE(line.captureOpen());
    EXPECT_FALSE(line.openCapture(dir.file("other.$$$")));
}

// Another user who can put a name where the capture goes must not make the program write board
// text into a file of his choice: what is not a regular file of the user's is refused, named,
// and left as it was.
TEST(Capture, RefusesWhatIsNoRegularFileOfTheUsersAndLeavesItUntouched) {
    struct Trap {
        const char* name;
        std::function<void(const std::string& capture, const std::string& target)> lay;
    };
    std::vector<Trap> traps = {
        {"link to a file", [](const std::string& c, const std::string& t) { ::symlink(t.c_str(), c.c_str()); }},
        {"link to a missing file",
         [](const std::string& c, const std::string& t) { ::symlink((t + ".new").c_str(), c.c_str()); }},
        {"link in another letter case",
         [](const std::string& c, const std::string& t) {
             ::symlink(t.c_str(), (c.substr(0, c.size() - 7) + "LOG.$$$").c_str());
         }},
        {"directory", [](const std::string& c, const std::string&) { ::mkdir(c.c_str(), 0700); }},
        {"FIFO", [](const std::string& c, const std::string&) { ::mkfifo(c.c_str(), 0600); }},
    };
    // Only root can give a file away.
    if (::geteuid() == 0) {
        traps.push_back({"another user's file", [](const std::string& c, const std::string&) {
                             writeFileAtomic(c, "");
                             [[maybe_unused]] int r = ::chown(c.c_str(), 65534, 65534);
                         }});
    }
    for (const Trap& trap : traps) {
        SCOPED_TRACE(trap.name);
        TempDir dir;
        const std::string capture = dir.file("log.$$$");
        const std::string target = dir.file("target.txt");
        writeFileAtomic(target, "the user's own file\r\n");
        trap.lay(capture, target);
        SerialLine line(std::make_unique<ScriptedStatusPort>());
        try {
            line.openCapture(capture);
            ADD_FAILURE() << "opened";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(capture), std::string::npos) << e.what();
        }
        EXPECT_FALSE(line.captureOpen());
        EXPECT_EQ(test::fileBytes(target), "the user's own file\r\n");
        EXPECT_FALSE(existsNoCase(target + ".new"));
        EXPECT_FALSE(captureFileAt(capture));
    }
}

// The capture is made only in a directory of the user's that no one else can write.
TEST(Capture, RefusesAWorkDirectoryOthersCanWrite) {
    struct Case {
        const char* name;
        mode_t mode;
        bool usable;
    };
    for (const Case& c : {Case{"the user's alone", 0700, true}, Case{"readable by all", 0755, true},
                          Case{"writable by the group", 0770, false}, Case{"writable by all", 0777, false},
                          Case{"shared like /tmp", 01777, false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), c.mode), 0);
        const std::string capture = dir.file("log.$$$");
        SerialLine line(std::make_unique<ScriptedStatusPort>());
        if (c.usable) {
            EXPECT_TRUE(line.openCapture(capture));
            EXPECT_TRUE(line.closeCapture());
            EXPECT_TRUE(captureFileAt(capture));
            continue;
        }
        try {
            line.openCapture(capture);
            ADD_FAILURE() << "opened";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(capture), std::string::npos) << e.what();
        }
        EXPECT_FALSE(existsNoCase(capture));
        writeFileAtomic(capture, "left over\r\n");
        EXPECT_FALSE(captureFileAt(capture)) << "nothing is filed from such a directory";
    }
}

TEST(Stop, EndsAWaitOnASilentLineAndWritesNothingMore) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    ASSERT_TRUE(line->openCapture(dir.file("log.$$$")));
    bool stopped = false;
    std::thread waiter([&] {
        try {
            line->waitFor("SALON>");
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
    EXPECT_THROW(line->readChar(), LineStopped);
    EXPECT_THROW(line->sendLine("B\r"), LineStopped);
    line->closeCapture();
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
            line->sendLine(std::string(4 << 20, 'x'));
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
    line->setTimeouts({0xFFFFFFFFu, 0, 0, 0, 50});
    EXPECT_THROW(line->sendLine(std::string(4 << 20, 'x')), PortError);
}

TEST(PortGone, EndsAWaitWithAnError) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    ASSERT_TRUE(line->openCapture(dir.file("log.$$$")));
    std::string error;
    std::thread waiter([&] {
        try {
            line->waitFor("SALON>");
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
    SerialLine first;
    SerialLine second;
    ASSERT_TRUE(first.openPort(pty.slavePath()));
    EXPECT_FALSE(second.openPort(pty.slavePath()));
    EXPECT_FALSE(second.hasPort());
    first.closePort();
    EXPECT_TRUE(second.openPort(pty.slavePath()));
    // Opening again on the same line lets go of the port it held first.
    EXPECT_TRUE(second.openPort(pty.slavePath()));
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
