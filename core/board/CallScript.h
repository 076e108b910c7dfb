#pragma once
// The script of a call to the board: connect through the TNC, list and read the new messages at
// the board's prompts, hang up, with every byte after the connected notice in the capture.
// It runs on the caller's thread (the window's worker, or mirview-call) over a configured
// SerialLine and reports its stages to a sink. Board texts are Shift-JIS bytes; the progress
// texts and messages are the program's own, in UTF-8.

#include <cstdint>
#include <optional>
#include <string>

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

// Why a call with these settings cannot start (a message naming the setting), or nothing.
std::optional<std::string> checkCallSettings(const CallSettings& settings);

enum class CallEnd { Completed, Cancelled, Failed };

struct CallOutcome {
    CallEnd end = CallEnd::Completed;
    std::string message;  // UTF-8; empty unless Failed
};

class CallSink {
public:
    virtual ~CallSink() = default;
    // One progress text (UTF-8), called on the script's thread.
    virtual void progress(const std::string& text) = 0;
    // The end of the call, called once, last, on the script's thread.
    virtual void finished(const CallOutcome& outcome) = 0;
};

// Runs the whole call over `line` (port opened and configured, no capture open). Ends Cancelled
// once line.stop() is raised, Failed when the settings are incomplete, the capture cannot be
// created, a write does not get through or the port goes away. The capture is left open for
// the caller to close (closeCapture) before it is read. Gives the outcome also handed to
// sink.finished().
CallOutcome runCallScript(SerialLine& line, const CallSettings& settings, CallSink& sink);

}  // namespace mirview
