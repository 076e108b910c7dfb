#pragma once
// The script of a call to the board: connect through the TNC, send the upload file and wait for
// the board's answer to each of its blocks, list and read the new messages at the board's
// prompts, quit, with every byte after the connected notice in the capture. A cancel, a
// time-out or a failure after the connect hangs up the TNC's way, so the next call starts in
// command mode. It runs on the caller's thread (the window's worker, or mirview-call) over
// either link and reports its stages to a sink. Board texts are Shift-JIS bytes; the progress
// texts and messages are the program's own, in UTF-8.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/board/BoardLink.h"
#include "core/board/CaptureFile.h"
#include "core/board/SerialLine.h"
#include "core/settings/Settings.h"

namespace mirview {

// The program's own texts of a call (UTF-8).
inline constexpr const char* kCallConnecting = "コネクトしています。";
inline constexpr const char* kCallConnected = "コネクトしました。";
inline constexpr const char* kCallListing = "最新リストをロードしています。";
inline constexpr const char* kCallReading = "最新未読をロードしています。";
inline constexpr const char* kCallQuitting = "終了しています。";
inline constexpr const char* kPortOpenFailed = "ポートがオープンできません";
inline constexpr const char* kCaptureFileName = "log.$$$";
inline constexpr const char* kCallUnreachable = "RBBSにコネクトできませんでした。";
inline constexpr const char* kCallLinkLost = "RBBSとの接続が切れました。";
inline constexpr const char* kCallHangingUp = "切断しています。";

// How long a hang-up may wait for the TNC's disconnected notice.
inline constexpr int kHangUpMs = 3000;

// The settings of one call from `settings`: its [Comm] values, the capture in the work directory
// and, when `upload`, the upload file in the upload directory (matched without regard to case).
CallSettings callSettingsFor(const Settings& settings, bool upload);

// The call's keys as a call reads them, with their defaults.
CallSettings readCallSettings(const SettingsFile& file, bool upload);

// The time-outs of a call's port: reads give back at once with what has arrived, a write gives
// up after 20 s.
inline constexpr CommTimeouts kCallTimeouts{0xFFFFFFFFu, 0, 0, 0, 20000};

// Configures the line's port as a call does (input queue 2000, output 20, kCallTimeouts, the
// baud rate and 8 data bits); the results are not looked at.
void configureCallPort(SerialLine& line, std::uint32_t baud);

// Opens the named port on the line and configures it as a call does. False when the port
// cannot be opened.
bool openCallPort(SerialLine& line, const Bytes& portName, std::uint32_t baud);

// The call's way to the board as the settings choose it: the TNC on the serial port (opened on
// `line` and configured as a call does) or the AGW server (reached as the call connects).
// Throws LinkUnavailable when the port cannot be opened.
std::unique_ptr<BoardLink> openBoardLink(const CallSettings& settings, SerialLine& line);

// Why a call with these settings cannot start (a message naming the setting), or nothing.
std::optional<std::string> checkCallSettings(const CallSettings& settings);

// Whether the settings take the call to an AGW server rather than the serial TNC.
bool usesAgwServer(const CallSettings& settings);

// What a link needs of the settings to reach the board (the settings passed the check).
ConnectRequest connectRequestFor(const CallSettings& settings);

// What goes over the link for an upload file's content: each line ended by one CR, where CR LF,
// a lone CR and a lone LF end a line, the text ends at the first NUL, and a line end at the very
// end adds no empty line.
Bytes uploadBytesToSend(const Bytes& content);

// The number of write blocks in an upload file's text: lines that are "." alone, each of
// which the board answers with its prompt.
std::size_t uploadBlockCount(const Bytes& uploadText);

enum class CallEnd {
    Completed,
    Cancelled,
    Failed,       // the port, the server, a file or the session failed
    TimedOut,     // a wait ran out of time
    Unreachable,  // the TNC or the server reported a disconnect while connecting
};

struct CallOutcome {
    CallEnd end = CallEnd::Completed;
    std::string message;  // UTF-8; empty for Completed and Cancelled
    // The upload file went out and the board answered each of its blocks with its prompt.
    bool uploadDelivered = false;
    // The bytes of the upload file as they were read and sent, for moving the sent blocks out.
    Bytes uploadSent;
};

class CallSink {
public:
    virtual ~CallSink() = default;
    // One progress text (UTF-8), called on the script's thread.
    virtual void progress(const std::string& text) = 0;
    // The end of the call, called once, last, on the script's thread.
    virtual void finished(const CallOutcome& outcome) = 0;
};

// Runs the whole call over `link` (not connected yet) into `capture` (not open). Ends Cancelled
// once link.stop() is raised, TimedOut when a wait runs out of time, Unreachable when the board
// cannot be reached, Failed when the settings are incomplete, the capture cannot be created, a
// write does not get through, the port or the server goes away or the session ends before the
// quit. The capture is left open for the caller to close before it is read. Gives the outcome
// also handed to sink.finished().
CallOutcome runCallScript(BoardLink& link, CaptureFile& capture, const CallSettings& settings, CallSink& sink);

}  // namespace mirview
