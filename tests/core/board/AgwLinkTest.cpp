/*
 * Runs an AgwLink over loopback TCP against two kinds of far end: rbbs-sim in a child process,
 * whose options choose how it misbehaves, and a scripted server thread that writes exact frame
 * bytes. A server is built first because the link needs its port; then a test goes through
 * connect, receive and send to hangUp. Server notices and board data come out of receive as one
 * byte stream, which the checks compare. A wait that runs out gives 0 bytes, a broken link or
 * protocol throws PortError, and a raised stop signal throws LineStopped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AgwTestSupport.h"
#include "core/board/AgwLink.h"
#include "core/text/Cp932.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using test::AgwPeer;
using test::AgwSimulator;
using test::ScriptedAgwServer;
using test::TempDir;

// Both notices end in CR alone. The scripted server's connected frame carries a NUL after it, so a
// match with these bytes also shows that the link dropped the NUL.
const Bytes kConnected = "*** CONNECTED With Station QQ0RBS\r";
const Bytes kDisconnected = "*** DISCONNECTED From Station QQ0RBS\r";
const Bytes kPrompt = "SALON>";

ConnectRequest request(std::vector<Bytes> via = {}, int timeoutSeconds = 10) {
    ConnectRequest r;
    r.myCall = "JA1ABC";
    r.boardCall = "QQ0RBS";
    r.via = std::move(via);
    r.connectTimeoutSeconds = timeoutSeconds;
    return r;
}

// What comes until `text` has come, or until nothing comes for the guard time.
Bytes receiveUntil(AgwLink& link, const Bytes& text) {
    Bytes got;
    char buffer[1024];
    // The search runs over everything gathered so far, so a text split over two reads is still
    // found. A read can bring bytes past it too; they stay in the result.
    while (got.find(text) == Bytes::npos) {
        const std::size_t n = link.receive(buffer, sizeof buffer, test::kGuardMs);
        if (n == 0) break;
        got.append(buffer, n);
    }
    return got;
}

Bytes sjis(const char* utf8) { return utf8ToCp932(utf8).value_or(utf8); }

class AgwLinkTest : public ::testing::Test {
protected:
    TempDir dir_;
    std::string state() const { return dir_.file("board"); }
};

TEST_F(AgwLinkTest, ASessionWithTheBoardUntilItsQuit) {
    AgwSimulator sim(state(), {});
    AgwLink link("127.0.0.1", sim.port(), 0);
    link.connect(request());
    EXPECT_EQ(sim.nextLine(), "connect JA1ABC QQ0RBS");

    Bytes greeting = receiveUntil(link, kPrompt);
    EXPECT_EQ(greeting.substr(0, kConnected.size()), kConnected) << "the notice comes first, as a TNC's line";
    EXPECT_NE(greeting.find(sjis("へようこそ。")), Bytes::npos);

    link.send("N1\r");
    Bytes listing = receiveUntil(link, kPrompt);
    EXPECT_NE(listing.find(sjis("*** 未読一覧")), Bytes::npos);
    EXPECT_NE(listing.find(sjis("週末のミーティング")), Bytes::npos);

    // An upload longer than one data frame arrives whole: the board files it.
    Bytes body;
    for (int i = 0; i < 40; ++i) body += sjis("長い本文の行です。") + std::to_string(i) + "\r";
    link.send("W TEST\r" + sjis("長い記事") + "\r" + body + ".\r");
    EXPECT_NE(receiveUntil(link, kPrompt).find(sjis("TEST に書き込みました。")), Bytes::npos);

    link.send("B\r");
    // The board's end of the session is the server's disconnect line, as a TNC prints it.
    const Bytes farewell = sjis("73! またどうぞ。") + "\r\n" + kDisconnected;
    const Bytes end = receiveUntil(link, kDisconnected);
    // The sizes are unsigned: with fewer bytes than the farewell the subtraction below would wrap
    // and substr would throw, so the test stops here first.
    ASSERT_GE(end.size(), farewell.size());
    EXPECT_EQ(end.substr(end.size() - farewell.size()), farewell);

    // The session is down and all was given: a wait runs out with nothing.
    char c;
    EXPECT_EQ(link.receive(&c, 1, 200), 0u);
    EXPECT_THROW(link.send("N1\r"), PortError);
    link.hangUp(1000);

    const Bytes stored = test::fileBytes(state() + "/TEST/0001.TXT");
    EXPECT_NE(stored.find(sjis("長い本文の行です。") + "39"), Bytes::npos);
}

TEST_F(AgwLinkTest, HangUpDisconnectsAndFreesTheServerForTheNextCall) {
    AgwSimulator sim(state(), {});
    {
        // The inner scope destroys this link before the next one dials the same simulator. The
        // second call gets its connected notice only if the server has let go of the first
        // session.
        AgwLink link("127.0.0.1", sim.port(), 0);
        link.connect(request());
        // Reading up to the prompt takes the greeting out of the stream; otherwise the comparison
        // after the hang-up would meet those bytes before the notice.
        receiveUntil(link, kPrompt);
        link.hangUp(3000);
        // The server's answer to the disconnect is the last line of the session.
        EXPECT_EQ(receiveUntil(link, "\r"), kDisconnected);
        link.hangUp(3000);  // nothing more to do
    }
    AgwLink next("127.0.0.1", sim.port(), 0);
    next.connect(request());
    EXPECT_EQ(receiveUntil(next, kPrompt).substr(0, kConnected.size()), kConnected);
}

TEST_F(AgwLinkTest, ADigipeaterPathGoesAsAConnectViaFrame) {
    AgwSimulator sim(state(), {});
    AgwLink link("127.0.0.1", sim.port(), 0);
    link.connect(request({"JA1DG1", "JA1DG2-3"}));
    EXPECT_EQ(sim.nextLine(), "connect JA1ABC QQ0RBS via JA1DG1,JA1DG2-3");
    EXPECT_EQ(receiveUntil(link, kPrompt).substr(0, kConnected.size()), kConnected);
}

// One way for a connect to fail. check makes the connect itself, because the cases differ in the
// exception they expect and in what they do with the link afterwards.
struct FailedConnect {
    const char* name;
    std::vector<std::string> options;
    Bytes boardCall;
    int timeoutSeconds;
    std::function<void(AgwLink&, const ConnectRequest&)> check;
};

TEST_F(AgwLinkTest, AConnectThatFailsSaysWhy) {
    const auto unreachable = [](const Bytes& line) {
        // line is captured by value: the outer parameter refers to a temporary that is gone by the
        // time the checks run.
        return [line](AgwLink& link, const ConnectRequest& r) {
            try {
                link.connect(r);
                ADD_FAILURE() << "connected";
            } catch (const BoardUnreachable& e) {
                EXPECT_EQ(e.lastLine(), line);
            }
            // The line is also where the session's bytes go, for the capture.
            EXPECT_EQ(receiveUntil(link, "\r"), line + "\r");
        };
    };
    // XX0XXX needs no option: the simulator answers a call to a board it does not have with a
    // retry-out. The retry-out of 60000 is there to come too late for the 1 second timeout.
    const std::vector<FailedConnect> cases = {
        {"registration refused",
         {"--agw-refuse-register"},
         "QQ0RBS",
         10,
         [](AgwLink& link, const ConnectRequest& r) {
             try {
                 link.connect(r);
                 ADD_FAILURE() << "connected";
             } catch (const LinkUnavailable&) {
                 // The server did answer here and just turned the callsign down, so
                 // LinkUnavailable would be the wrong report. The PortError has to name the
                 // callsign instead.
                 ADD_FAILURE() << "the server was reached";
             } catch (const PortError& e) {
                 EXPECT_NE(std::string(e.what()).find("JA1ABC"), std::string::npos) << e.what();
                 EXPECT_NE(std::string(e.what()).find("登録できません"), std::string::npos) << e.what();
             }
         }},
        {"connect refused",
         {"--agw-refuse-connect"},
         "QQ0RBS",
         10,
         unreachable("*** DISCONNECTED From Station QQ0RBS")},
        {"retry-out", {"--agw-retry-out", "200"}, "QQ0RBS", 10, unreachable("*** DISCONNECTED RETRYOUT With QQ0RBS")},
        {"no such board", {}, "XX0XXX", 10, unreachable("*** DISCONNECTED RETRYOUT With XX0XXX")},
        {"no answer in time",
         {"--agw-retry-out", "60000"},
         "QQ0RBS",
         1,
         [](AgwLink& link, const ConnectRequest& r) {
             try {
                 link.connect(r);
                 ADD_FAILURE() << "connected";
             } catch (const WaitTimedOut& e) {
                 EXPECT_EQ(e.awaited(), "*** CONNECTED");
                 EXPECT_EQ(e.seconds(), 1);
             }
             // The connect under way is aborted the server's way.
             link.hangUp(2000);
             EXPECT_EQ(receiveUntil(link, "\r"), kDisconnected);
         }},
    };
    for (const FailedConnect& c : cases) {
        SCOPED_TRACE(c.name);
        AgwSimulator sim(state(), c.options);
        AgwLink link("127.0.0.1", sim.port(), 0);
        ConnectRequest r = request({}, c.timeoutSeconds);
        r.boardCall = c.boardCall;
        c.check(link, r);
        // The hang-up must be accepted after each of these failures, also where no session ever
        // stood and where check has already hung up.
        link.hangUp(1000);
    }
}

TEST_F(AgwLinkTest, ASilentBoardLetsTheWaitRunOut) {
    AgwSimulator sim(state(), {"--agw-silent"});
    AgwLink link("127.0.0.1", sim.port(), 0);
    link.connect(request());
    EXPECT_EQ(receiveUntil(link, "\r"), kConnected);
    char buffer[64];
    EXPECT_EQ(link.receive(buffer, sizeof buffer, 300), 0u);
}

TEST_F(AgwLinkTest, ALinkDroppedMidCallIsAPortError) {
    AgwSimulator sim(state(), {"--agw-drop-after", "20"});
    AgwLink link("127.0.0.1", sim.port(), 0);
    link.connect(request());
    Bytes got;
    char buffer[64];
    try {
        for (;;) {
            const std::size_t n = link.receive(buffer, sizeof buffer, test::kGuardMs);
            ASSERT_GT(n, 0u) << "the closed socket went unnoticed";
            got.append(buffer, n);
        }
    } catch (const PortError& e) {
        EXPECT_NE(std::string(e.what()).find("切りました"), std::string::npos) << e.what();
    }
    // Everything that came before the close was given.
    EXPECT_EQ(got.size(), kConnected.size() + 20);
    link.hangUp(1000);
}

TEST_F(AgwLinkTest, AClosedPortIsLinkUnavailableNamingIt) {
    const int port = test::closedLoopbackPort();
    for (const Bytes& host : {Bytes("127.0.0.1"), Bytes("::1")}) {
        SCOPED_TRACE(host);
        AgwLink link(host, port, 0);
        // An IPv6 address goes in brackets to keep its own colons apart from the port: for port
        // 8000 the message must hold [::1]:8000.
        const std::string named = (host == "::1" ? "[::1]:" : host + ":") + std::to_string(port);
        try {
            link.connect(request());
            ADD_FAILURE() << "connected";
        } catch (const LinkUnavailable& e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
}

TEST_F(AgwLinkTest, TheStopSignalEndsAConnectAndAWait) {
    AgwSimulator sim(state(), {"--agw-retry-out", "60000"});
    AgwLink link("127.0.0.1", sim.port(), 0);
    std::thread stopper([&link] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        link.stop().request();
    });
    // EXPECT rather than ASSERT matters: leaving the test here would destroy a joinable thread,
    // which terminates the process.
    EXPECT_THROW(link.connect(request({}, 0)), LineStopped);
    stopper.join();
    // The hang-up ignores the raised signal and aborts the connect under way.
    link.hangUp(2000);
    // The signal stays raised until it is reset, and a receive under a raised signal throws, so
    // the notice could not be read without this.
    link.stop().reset();
    EXPECT_EQ(receiveUntil(link, "\r"), kDisconnected);

    AgwSimulator silent(state() + "2", {"--agw-silent"});
    AgwLink quiet("127.0.0.1", silent.port(), 0);
    quiet.connect(request());
    receiveUntil(quiet, "\r");
    quiet.stop().request();
    char c;
    // No time limit is given, so the signal raised before the wait has to end it. The throw does
    // not use the signal up: the send after it is refused as well.
    EXPECT_THROW(quiet.receive(&c, 1, -1), LineStopped);
    EXPECT_THROW(quiet.send("N1\r"), LineStopped);
}

// The server's side of a session that sends what no server may.
struct BadServer {
    const char* name;
    std::function<void(AgwPeer&)> script;
};

TEST_F(AgwLinkTest, WhatTheProtocolDoesNotAllowIsAPortError) {
    // Builds a header whose length field can differ from the data. The frame is encoded empty,
    // then the four length bytes at offset 28 are overwritten, lowest byte first: 100 becomes 64
    // 00 00 00 in hex. The caller appends the data it wants.
    const auto header = [](char kind, std::uint32_t length) {
        AgwFrame frame;
        frame.kind = kind;
        frame.callFrom = "QQ0RBS";
        frame.callTo = "JA1ABC";
        Bytes bytes = encodeAgwFrame(frame);
        for (int i = 0; i < 4; ++i) bytes[28 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        return bytes;
    };
    const std::vector<BadServer> cases = {
        {"a length beyond the data",
         [&](AgwPeer& peer) {
             peer.acceptCall();
             peer.write(header('D', 100) + "only ten b");
         }},
        {"a length beyond any frame",
         [&](AgwPeer& peer) {
             peer.acceptCall();
             // The read that follows keeps the socket open, so the link has to reject the length
             // itself; no close by the server can cause the error.
             peer.write(header('D', 0x7FFFFFFF) + "data");
             peer.read();  // the link closes
         }},
        {"an unknown kind",
         [&](AgwPeer& peer) {
             peer.acceptCall();
             peer.send('Z', "?");
             peer.read();
         }},
    };
    for (const BadServer& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAgwServer server(c.script);
        AgwLink link("127.0.0.1", server.port(), 0);
        link.connect(request());
        EXPECT_EQ(receiveUntil(link, "\r"), kConnected);
        char buffer[64];
        try {
            link.receive(buffer, sizeof buffer, test::kGuardMs);
            ADD_FAILURE() << "taken";
        } catch (const PortError& e) {
            EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(server.port())), std::string::npos)
                << e.what();
        }
        link.hangUp(500);
    }
}

TEST_F(AgwLinkTest, NoticesSplitAcrossReadsAndFramesOfOtherSessions) {
    ScriptedAgwServer server([](AgwPeer& peer) {
        std::optional<AgwFrame> reg = peer.read();
        ASSERT_TRUE(reg);
        peer.write(encodeAgwFrame({0, 'X', 0, "JA1ABC", "", 0, Bytes(1, '\1')}));
        ASSERT_TRUE(peer.read());
        // The explicit length of 35 keeps the NUL after the CR; built from the literal alone, the
        // text would stop before it.
        const Bytes notice =
            encodeAgwFrame({0, 'C', 0, "QQ0RBS", "JA1ABC", 0, Bytes("*** CONNECTED With Station QQ0RBS\r\0", 35)});
        // In pieces that cut the header and the text, each its own read.
        const std::vector<std::pair<std::size_t, std::size_t>> pieces = {{0, 5}, {5, 25}, {30, 20}, {50, Bytes::npos}};
        // The cut at 30 falls inside the length field at offsets 28 to 31, so a decoder that took
        // the length from a partial header would go wrong here.
        for (const auto& [at, length] : pieces) {
            peer.write(notice.substr(at, length));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Another station's session and a monitored frame are not this one's.
        peer.write(encodeAgwFrame({0, 'D', 0xF0, "JR1XYZ", "JA1ABC", 0, "not for us\r"}));
        peer.write(encodeAgwFrame({0, 'U', 0xF0, "JR1XYZ", "CQ", 0, "monitor\r"}));
        peer.send('D', "board\r");
        // A disconnect without text, in two pieces.
        const Bytes down = encodeAgwFrame({0, 'd', 0, "QQ0RBS", "JA1ABC", 0, ""});
        peer.write(down.substr(0, 20));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        peer.write(down.substr(20));
        peer.read();  // until the link goes
    });
    AgwLink link("127.0.0.1", server.port(), 0);
    link.connect(request());
    // The disconnect frame held no text, so the link has to make the notice line itself, with the
    // board's callsign in it.
    EXPECT_EQ(receiveUntil(link, kDisconnectedNotice + Bytes(" From Station QQ0RBS\r")),
              kConnected + "board\r" + kDisconnected);
    link.hangUp(500);
}

TEST_F(AgwLinkTest, HangUpWaitsUntilTheServerHasSentEverything) {
    std::vector<char> kinds;
    ScriptedAgwServer server([&kinds](AgwPeer& peer) {
        peer.acceptCall();
        // The answers to the count requests are 2, 1 and 0, so the link has to ask three times
        // before it may disconnect.
        int queued = 2;
        while (std::optional<AgwFrame> frame = peer.read()) {
            kinds.push_back(frame->kind);
            if (frame->kind == 'Y') {
                EXPECT_EQ(frame->callFrom, "JA1ABC");
                EXPECT_EQ(frame->callTo, "QQ0RBS");
                peer.write(encodeAgwFrame({0, 'Y', 0, "JA1ABC", "QQ0RBS", 0, agwCountData(queued > 0 ? queued-- : 0)}));
            } else if (frame->kind == 'd') {
                peer.send('d', "*** DISCONNECTED From Station QQ0RBS\r");
            }
        }
    });
    {
        AgwLink link("127.0.0.1", server.port(), 0);
        link.connect(request());
        link.hangUp(5000);
        EXPECT_EQ(receiveUntil(link, kDisconnectedNotice + Bytes(" From Station QQ0RBS\r")),
                  kConnected + kDisconnected);
    }
    server.join();  // the script has finished with `kinds`
    // Three Y requests for the counts 2, 1 and 0, then the disconnect, and x last. acceptCall took
    // the X and C frames before the loop, so they are not in the list.
    EXPECT_EQ(std::string(kinds.begin(), kinds.end()), "YYYdx");
}

}  // namespace
}  // namespace mirview
