/*
 * Runs the whole call script over an AgwLink to the simulator and checks how the call ends, which
 * stages it reports and what the capture file holds. AgwCall ties the parts together: settings
 * whose work directory is the test's temporary one, the link, the capture and a sink that records
 * the stages. Its settings may still be changed between construction and run, which blocks until
 * the call is over.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AgwTestSupport.h"
#include "LineTestSupport.h"
#include "core/board/AgwLink.h"
#include "core/board/CallScript.h"
#include "core/capture/CaptureReader.h"
#include "core/capture/StartState.h"
#include "core/settings/SideFiles.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using test::AgwSimulator;
using test::RecordingSink;
using test::slurp;
using test::TempDir;

// The call as the program makes it over an AGW server: the same script as over the serial TNC.
struct AgwCall {
    AgwCall(const TempDir& dir, int port) : link("127.0.0.1", port, 0) {
        Settings values = SettingsFile(dir.file("MIRVIEW.INI")).read(Reader::BoardCall);
        values.callSign = "JA1ABC";
        values.tmpDir = dir.path();
        values.upFile = dir.path();
        values.call.link = "agw";
        // The link already has the port from its constructor. It is set here as well because the
        // script checks the settings before it starts and refuses an AGW call whose port is 0.
        values.call.agwPort = port;
        settings = callSettingsFor(values, false);
    }
    CallOutcome run() {
        CallOutcome outcome = runCallScript(link, capture, settings, sink);
        capture.close();
        return outcome;
    }
    AgwLink link;
    CaptureFile capture;
    CallSettings settings;
    RecordingSink sink;
};

const std::vector<std::string> kAllStages = {kCallConnecting, kCallConnected, kCallListing, kCallReading,
                                             kCallQuitting};

TEST(CallOverAgw, TheWholeCallIsCapturedWithTheServersLinesAndFiled) {
    TempDir dir;
    AgwSimulator sim(dir.file("board"), {"--mycall", "JA1ABC"});
    AgwCall call(dir, sim.port());
    const CallOutcome outcome = call.run();
    ASSERT_EQ(outcome.end, CallEnd::Completed) << outcome.message;
    EXPECT_EQ(call.sink.texts(), kAllStages);
    const Bytes capture = slurp(dir.file("log.$$$"));
    // Over AGW the capture starts with the notice line itself. Over the serial TNC it starts just
    // after the text of the connected notice, in the middle of that line.
    EXPECT_EQ(capture.rfind("*** CONNECTED With Station QQ0RBS\r", 0), 0u) << capture.substr(0, 80);
    EXPECT_TRUE(capture.ends_with("*** DISCONNECTED From Station QQ0RBS\r")) << capture.substr(capture.size() - 80);

    ProgramState state;
    state.programDir = dir.path();
    state.roomNames() = defaultRoomList();
    buildTopLevel(state);
    CaptureReader reader(state);
    EXPECT_EQ(reader.readFile(dir.file("log.$$$"), LoadMode::CallCapture, false).filed, 5);
}

// What the server does wrong ends the call with a message that says so, and what came in is kept.
TEST(CallOverAgw, EndsThatTellWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        CallEnd end;
        // An empty text is found in any message, so the dropped link asks for no particular
        // wording; the check that the message is not empty still holds for it.
        std::string inMessage;
        bool capture;
    };
    const std::vector<Case> cases = {
        {"a refused connect", {"--agw-refuse-connect"}, CallEnd::Unreachable, "*** DISCONNECTED", false},
        {"a retry-out", {"--agw-retry-out", "50"}, CallEnd::Unreachable, "RETRYOUT", false},
        {"a callsign in use", {"--agw-refuse-register"}, CallEnd::Failed, "JA1ABC", false},
        {"a silent board", {"--agw-silent"}, CallEnd::TimedOut, "SALON>", true},
        {"a dropped link", {"--agw-drop-after", "100"}, CallEnd::Failed, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--mycall", "JA1ABC"});
        AgwSimulator sim(dir.file("board"), options);
        AgwCall call(dir, sim.port());
        // The silent board is the case that runs into this limit; one second keeps the test short.
        call.settings.silenceTimeout = 1;
        const CallOutcome outcome = call.run();
        EXPECT_EQ(outcome.end, c.end) << outcome.message;
        EXPECT_FALSE(outcome.message.empty());
        EXPECT_NE(outcome.message.find(c.inMessage), std::string::npos) << outcome.message;
        EXPECT_EQ(existsNoCase(dir.file("log.$$$")), c.capture);
    }
}

TEST(CallOverAgw, ACancelHangsUpAndTheNextCallConnects) {
    TempDir dir;
    AgwSimulator sim(dir.file("board"), {"--mycall", "JA1ABC", "--agw-silent"});
    AgwCall call(dir, sim.port());
    CallOutcome outcome;
    std::thread worker([&] { outcome = call.run(); });
    // Waiting for this stage puts the cancel into the wait for the prompt and not into the
    // connect.
    call.sink.waitFor(kCallConnected);
    call.link.stop().request();
    worker.join();
    EXPECT_EQ(outcome.end, CallEnd::Cancelled);
    EXPECT_EQ(call.sink.texts().back(), kCallHangingUp);

    // The first call object is still alive here, so its link's destructor cannot have freed the
    // server: the hang-up after the cancel must have done it.
    AgwCall next(dir, sim.port());
    next.settings.silenceTimeout = 1;
    EXPECT_EQ(next.run().end, CallEnd::TimedOut) << "connected again, then the silent board";
    EXPECT_EQ(next.sink.texts().at(1), kCallConnected);
}

}  // namespace
}  // namespace mirview
