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
#include "core/settings/ProfileFile.h"

namespace mirview {

// The program's own texts of a call (UTF-8).
inline constexpr const char* kCallConnecting = "コネクトしています。";
inline constexpr const char* kCallConnected = "コネクトしました。";
inline constexpr const char* kCallListing = "最新リストをロードしています。";
inline constexpr const char* kCallReading = "最新未読をロードしています。";
inline constexpr const char* kCallQuitting = "終了しています。";
inline constexpr const char* kPortOpenFailed = "ポートがオープンできません";
inline constexpr const char* kCaptureFileName = "log.$$$";

// A copy of what one call needs, taken before the worker starts.
struct CallSettings {
    Bytes boardCall;          // RbbsCall
    Bytes prompt;             // WaitForString
    Bytes listNew;            // NewReadString
    Bytes readNew;            // AllReadCommand
    Bytes quit;               // QuitRBBS
    std::string capturePath;  // TmpDir + "log.$$$"
    std::string uploadFile;   // the upload file to send at the first prompt; empty: no upload
};

// The call's settings as the settings file gives them, with their defaults.
struct CallConfig {
    int baud = 19200;         // [Comm] BaudRate
    Bytes portName = "COM1";  // [Comm] CommPort
    Bytes boardCall = "QQ0RBS";
    Bytes readNew = "RN0";
    Bytes prompt = "SALON>";
    Bytes listNew = "N1";
    Bytes quit = "B";
    Bytes tmpDir;  // [Dir] TmpDir, default defaultWorkDir()
    Bytes upDir;   // [Dir] UpFile, default empty

    // tmpDir + "log.$$$", as a file system path.
    std::string capturePath() const;
    // upDir + "UpFile.TXT", matched without regard to case, as a file system path.
    std::string uploadFilePath() const;
    // The settings for a call; `upload` asks for the upload file to go out.
    CallSettings callSettings(bool upload) const;
};

// Reads the keys in the order the call reads them.
CallConfig readCallConfig(const ProfileFile& ini);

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
