#pragma once
// The way from a call's script to the board: a TNC on a serial line, or a software TNC that
// offers the AGW protocol over TCP. A link connects to the board, carries the bytes of the
// connected session both ways and hangs up; the script (prompt waits, upload, list, read, quit)
// runs unchanged on either. Every text is Shift-JIS bytes as it came; messages are UTF-8.
//
// Every blocking call watches the link's stop signal, so another thread can end a call at
// once; hangUp() alone ignores it, since it runs after a stop.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/board/SerialLine.h"
#include "core/text/TextFile.h"

namespace mirview {

// The port or the AGW server cannot be reached at all: nothing went over the air.
class LinkUnavailable : public PortError {
public:
    using PortError::PortError;
};

// The board could not be reached: the TNC or the AGW server reported a disconnect or a
// retry-out while the link was connecting. lastLine() is the TNC's last line as it came.
class BoardUnreachable : public std::runtime_error {
public:
    explicit BoardUnreachable(Bytes lastLine)
        : std::runtime_error("board could not be reached"), lastLine_(std::move(lastLine)) {}
    const Bytes& lastLine() const { return lastLine_; }

private:
    Bytes lastLine_;
};

// A wait ran out of time: the text it waited for (Shift-JIS, or the program's own UTF-8 name
// of the event) and the limit in seconds.
class WaitTimedOut : public std::runtime_error {
public:
    WaitTimedOut(Bytes awaited, int seconds)
        : std::runtime_error("wait timed out"), awaited_(std::move(awaited)), seconds_(seconds) {}
    const Bytes& awaited() const { return awaited_; }
    int seconds() const { return seconds_; }

private:
    Bytes awaited_;
    int seconds_;
};

// The serial TNC's notice that the session has ended; AGW servers start theirs the same way.
inline constexpr const char* kDisconnectedNotice = "*** DISCONNECTED";

// What a link needs to reach the board.
struct ConnectRequest {
    Bytes myCall;                   // the user's callsign, which an AGW server registers
    Bytes boardCall;                // the board's callsign
    std::vector<Bytes> via;         // digipeaters in order, at most seven
    Bytes connectedNotice;          // serial: the TNC's connected notice, any ASCII case
    Bytes tncInit;                  // serial: commands sent before the connect, separated by ";"
    Bytes disconnectCommand;        // serial: the TNC's command that hangs up
    int connectTimeoutSeconds = 0;  // how long to wait for the connection; 0: no limit
};

class BoardLink {
public:
    virtual ~BoardLink() = default;

    // Reaches the board and returns once the session is up. Throws LinkUnavailable when the
    // port or the server cannot be reached, BoardUnreachable, WaitTimedOut (awaited: the
    // connected notice), LineStopped, and PortError when the port or the server cannot be used
    // (what() says why, e.g. a registration refused).
    virtual void connect(const ConnectRequest& request) = 0;

    // Sends session bytes as they stand (the script adds its own CRs), all of them. Throws
    // PortError or LineStopped.
    virtual void send(const Bytes& data) = 0;

    // Waits at most `timeoutMs` (negative: no limit) for session bytes and gives up to `size`
    // of them; 0 when the time ran out. The notices the TNC or the server gives during the
    // session (connected, disconnected, retry-out) come in the stream as the lines a TNC
    // prints, each ended by CR. Once the session is down and all was given, nothing more
    // comes. Throws LineStopped, and PortError when the port went away, the server closed the
    // connection or sent what the protocol does not allow.
    virtual std::size_t receive(char* buffer, std::size_t size, int timeoutMs) = 0;

    // Ends the session, or a connect under way, the TNC's way, waits at most `withinMs` for
    // the disconnected notice and lets go of the port or the server. Ignores the stop signal
    // and never throws; does nothing when the session is already down.
    virtual void hangUp(int withinMs) noexcept = 0;

    // The signal every blocking call but hangUp() watches; may be raised from any thread.
    virtual StopSignal& stop() = 0;
};

// The digipeater path of the Via setting: callsigns separated by commas (spaces around them
// allowed), in order. Nothing when the setting names more than seven or an empty one.
std::optional<std::vector<Bytes>> parseViaPath(const Bytes& via);

}  // namespace mirview
