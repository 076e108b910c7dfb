/*
 * Feeds byte streams to IncomingText and checks where a wait stops, what it passes on and what it
 * leaves unread. The first tests write into a pty and read it through an open line; the timing,
 * letter case and last-line tests replace that with in-memory sources that need no device. Bytes
 * go from the source through waitFor, which hands those it has gone past to the sink, here a
 * CaptureFile. The capture has to be closed before its file is compared, because appended bytes
 * may still be buffered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "LineTestSupport.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using test::captureIncoming;
using test::openLine;
using test::Pty;
using test::slurp;
using test::takeByte;
using test::TempDir;

struct WaitCase {
    const char* name;
    // A std::string with an explicit length where needed, since a plain literal would end at its
    // first NUL.
    std::string stream;
    std::vector<Bytes> texts;
    std::size_t index;     // the text that matched
    std::string captured;  // what the capture holds after the wait
    std::string next;      // the byte taken after it
};

// A match is decided by position in the stream, not in the list: "*** DISCONNECTED" gives index 1
// although "SALON>" is listed first and also arrives later. In "SASALON>x" the second S breaks one
// attempt and begins the real one. NUL bytes neither break a match nor reach the capture, and an
// empty text never matches but still counts in the index.
TEST(WaitFor, MatchesFirstOccurrenceAndConsumesNothingAfterIt) {
    const std::vector<WaitCase> cases = {
        {"restart inside a partial match", "SASALON>x", {"SALON>"}, 0, "SASALON>", "x"},
        {"one-byte text", "ab>c>d", {">"}, 0, "ab>", "c"},
        {"NUL bytes between", std::string("\0S\0ALON>x", 9), {"SALON>"}, 0, "SALON>", "x"},
        {"NUL before everything", std::string("\0a\0>b", 5), {">"}, 0, "a>", "b"},
        {"notice after stray asterisks",
         "** *** CONNECTED to QQ0RBS",
         {"*** CONNECTED to"},
         0,
         "** *** CONNECTED to",
         " "},
        {"double-byte text before", "\x83\x41\x83\x43SALON>\x82\xa0", {"SALON>"}, 0, "\x83\x41\x83\x43SALON>", "\x82"},
        {"the text that came first",
         "x*** DISCONNECTED\rSALON>",
         {"SALON>", "*** DISCONNECTED"},
         1,
         "x*** DISCONNECTED",
         "\r"},
        {"an empty text among others", "ab>c", {"", ">"}, 1, "ab>", "c"},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A new pty for each case, because some streams leave bytes unread, such as the \xa0 after
        // the \x82 that is taken.
        Pty pty;
        auto line = openLine(pty);
        CaptureFile capture;
        ASSERT_TRUE(capture.open(dir.file("log.$$$")));
        IncomingText incoming = captureIncoming(*line, capture);
        pty.write(c.stream);
        EXPECT_EQ(incoming.waitFor(c.texts, false, WaitLimit::none()), c.index);
        EXPECT_EQ(takeByte(incoming), c.next);
        ASSERT_TRUE(capture.close());
        // The file ends at the matched text even though one more byte has been taken by now.
        EXPECT_EQ(slurp(dir.file("log.$$$")), c.captured);
    }
}

TEST(WaitFor, SinkSetAfterTheNoticeGetsTheRestOfItsLine) {
    TempDir dir;
    Pty pty;
    auto line = openLine(pty);
    IncomingText incoming(
        [&](char* buffer, std::size_t size, int timeoutMs) { return line->receive(buffer, size, timeoutMs); });
    pty.write("cmd:** *** CONNECTED to QQ0RBS\r\nWelcome\r\nSALON>");
    // This tests whether there was a match, not its index, so a match at index 0 passes.
    // Everything up to "to" is consumed here without a sink and is not replayed to the one set
    // later.
    ASSERT_TRUE(incoming.waitFor({"*** CONNECTED to"}, false, WaitLimit::none()));
    CaptureFile capture;
    ASSERT_TRUE(capture.open(dir.file("log.$$$")));
    incoming.setSink([&](const char* data, std::size_t size) { capture.append(data, size); }, [&] { capture.flush(); });
    ASSERT_TRUE(incoming.waitFor({"SALON>"}, false, WaitLimit::none()));
    ASSERT_TRUE(capture.close());
    EXPECT_EQ(slurp(dir.file("log.$$$")), " QQ0RBS\r\nWelcome\r\nSALON>");
}

TEST(WaitFor, EmptyTextIsRefusedWithoutReading) {
    Pty pty;
    auto line = openLine(pty);
    IncomingText incoming(
        [&](char* buffer, std::size_t size, int timeoutMs) { return line->receive(buffer, size, timeoutMs); });
    pty.write("x");
    EXPECT_EQ(incoming.waitFor({""}, false, WaitLimit::total(50)), std::nullopt);
    // Running out of time would also give nullopt above; only the byte still being there shows
    // that the wait read nothing.
    EXPECT_EQ(takeByte(incoming), "x");
}

// A source that gives `stream` one byte after each `gapMs`, then nothing; nothing is ever there
// before a gap has passed, and a wait shorter than the gap runs out empty.
IncomingText::Source drip(const std::string& stream, int gapMs) {
    // Shared, so that copies of the source continue from the same position.
    auto left = std::make_shared<std::string>(stream);
    return [left, gapMs](char* buffer, std::size_t, int timeoutMs) -> std::size_t {
        if (timeoutMs == 0) return 0;
        // A negative timeout means no limit and is never too short for the gap. With a gap of 10,
        // a timeout of 5 sleeps 5 ms and leaves the byte in place.
        if (left->empty() || (timeoutMs > 0 && timeoutMs < gapMs)) {
            // Without a limit, an exhausted stream sleeps a second per call, so the caller does
            // not spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 1000));
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        buffer[0] = left->front();
        left->erase(0, 1);
        return 1;
    };
}

TEST(WaitFor, TotalLimitRunsOutWhileInputGoesOnAndSilenceLimitStartsAgainWithEachByte) {
    struct Case {
        const char* name;
        std::string stream;
        WaitLimit limit;
        bool matched;
    };
    // A byte every 10 ms: the long stream takes a second, five times the limits.
    const std::string longStream = std::string(97, '.') + "END";
    // With "total", 200 ms pass after about 20 of the 100 bytes, long before END. With "silence",
    // each 10 ms gap stays far below the limit. Five dots take some 50 ms, and then the silence
    // runs its full 200 ms.
    const std::vector<Case> cases = {
        {"total", longStream, WaitLimit::total(200), false},
        {"silence", longStream, WaitLimit::silenceOf(200), true},
        {"silence after the input stops", ".....", WaitLimit::silenceOf(200), false},
        {"no limit", std::string(20, '.') + "END", WaitLimit::none(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IncomingText incoming(drip(c.stream, 10));
        EXPECT_EQ(incoming.waitFor({"END"}, false, c.limit).has_value(), c.matched);
    }
}

// A source that gives `stream` and then nothing.
IncomingText::Source given(const std::string& stream) {
    auto left = std::make_shared<std::string>(stream);
    return [left](char* buffer, std::size_t size, int) -> std::size_t {
        // The timeout is ignored and an empty stream returns 0 at once, so waits that cannot match
        // are given a short total limit to end them.
        const std::size_t n = std::min(size, left->size());
        std::memcpy(buffer, left->data(), n);
        left->erase(0, n);
        return n;
    };
}

TEST(WaitFor, AnyCaseMatchesAsciiLettersInEitherCase) {
    struct Case {
        std::string stream;
        bool anyCase;
        bool matched;
    };
    // The last case has an underscore where the text has a space: ignoring case relaxes letters
    // only.
    for (const Case& c : {Case{"*** CONNECTED TO QQ0RBS", true, true}, Case{"*** connected To QQ0RBS", true, true},
                          Case{"*** CONNECTED TO QQ0RBS", false, false}, Case{"*** CONNECTED to QQ0RBS", false, true},
                          Case{"*** CONNECTED_to QQ0RBS", true, false}}) {
        SCOPED_TRACE(c.stream + (c.anyCase ? " any case" : ""));
        IncomingText incoming(given(c.stream));
        EXPECT_EQ(incoming.waitFor({"*** CONNECTED to"}, c.anyCase, WaitLimit::total(20)).has_value(), c.matched);
    }
}

TEST(LastLines, AreTheLastTwoLinesThatAreNotEmpty) {
    // A line holding just a space counts as empty, as does the gap between \r and \n. An
    // unfinished last line counts as a line, and the two are joined by \n with none at the end.
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"first\rsecond\rthird\r", "second\nthird"},
        {"x\r\n\r\nlast one\r\n \r\n\r\n", "x\nlast one"},
        {"only\r", "only"},
        {"done\rin progress", "done\nin progress"},
        {"\r\n", ""},
        {"", ""},
    };
    for (const auto& [stream, lines] : cases) {
        SCOPED_TRACE(stream);
        IncomingText incoming(given(stream));
        // No stream contains this text, so the wait goes past every byte before it runs out, which
        // is what fills the last lines.
        EXPECT_EQ(incoming.waitFor({"never"}, false, WaitLimit::total(20)), std::nullopt);
        EXPECT_EQ(incoming.lastLines(), lines);
    }
}

// The source can hand over the whole stream in one call, yet the last line is cut at the end of
// the match: " fm QQ0RBS" and "after" were received but not gone past.
TEST(LastLines, LeaveOutWhatWasNotGonePast) {
    IncomingText incoming(given("*** retry\r*** DISCONNECTED fm QQ0RBS\rafter\r"));
    ASSERT_EQ(incoming.waitFor({"*** DISCONNECTED"}, false, WaitLimit::none()), 0u);
    EXPECT_EQ(incoming.lastLines(), "*** retry\n*** DISCONNECTED");
}

}  // namespace
}  // namespace mirview
