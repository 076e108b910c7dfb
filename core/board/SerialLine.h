#pragma once
// The serial line to the TNC: one port and one capture file. Reads the incoming stream one
// character at a time (copying each into the capture while one is open), waits for a text,
// sends lines and whole files. Nothing is converted: every text is Shift-JIS bytes.
//
// Every blocking operation also watches the line's stop signal, so another thread can end a
// call at once; a port that goes away ends the operation with PortError instead of a hang.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/text/TextFile.h"

namespace mirview {

// The port failed or went away (hang-up, device removed), or a write did not get through
// within the write time-out. what() says which, in UTF-8.
class PortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operation gave up because the line's stop signal was raised.
class LineStopped : public std::exception {
public:
    const char* what() const noexcept override { return "stopped"; }
};

// A stop request that blocking waits can watch together with the port: its descriptor becomes
// readable once request() was called. request() may be called from any thread.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void request();
    bool requested() const;
    // Clears a request, for a line used for another call.
    void reset();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    std::atomic<bool> requested_{false};  // the cheap look for every character
};

// The five time-outs of a port in milliseconds, in the order the settings give them.
struct CommTimeouts {
    std::uint32_t readIntervalTimeout = 0;
    std::uint32_t readTotalTimeoutMultiplier = 0;
    std::uint32_t readTotalTimeoutConstant = 0;
    std::uint32_t writeTotalTimeoutMultiplier = 0;
    std::uint32_t writeTotalTimeoutConstant = 0;  // 0 with a 0 multiplier: no limit
};

// Line error bits, as a port reports them since the last look.
inline constexpr std::uint32_t kLineRxOver = 0x0001;    // input queue overflow
inline constexpr std::uint32_t kLineOverrun = 0x0002;   // receiver overrun
inline constexpr std::uint32_t kLineRxParity = 0x0004;  // parity error
inline constexpr std::uint32_t kLineFrame = 0x0008;     // framing error
inline constexpr std::uint32_t kLineBreak = 0x0010;     // break received

struct PortStatus {
    std::uint32_t errors = 0;  // kLine* bits, cleared by the look
    std::size_t inQueue = 0;   // bytes ready to be read
};

enum class PortWait { Ready, TimedOut, Stopped };

// What the line needs of a port. The Linux one is TermiosPort; tests may put a fake behind it.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual bool setQueueSizes(std::uint32_t inQueue, std::uint32_t outQueue) = 0;
    virtual bool setTimeouts(const CommTimeouts& timeouts) = 0;
    virtual CommTimeouts timeouts() const = 0;
    virtual bool setLineParams(std::uint32_t baud, std::uint8_t dataBits) = 0;

    // The pending error bits (cleared) and the bytes waiting in the input queue.
    virtual PortStatus clearCommError() = 0;
    // Blocks without a time limit until input can be read or `stop` is raised. Throws PortError
    // when the port went away.
    virtual PortWait waitReadable(const StopSignal& stop) = 0;
    // What has arrived, up to `size` bytes; 0 when nothing has. Throws PortError.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    // Blocks until output can be written, `timeoutMs` passed (negative: no limit) or `stop`.
    virtual PortWait waitWritable(const StopSignal& stop, int timeoutMs) = 0;
    // Writes what the port takes now, possibly 0 bytes. Throws PortError.
    virtual std::size_t write(const char* data, std::size_t size) = 0;
    // Throws away everything received and not yet read.
    virtual bool purgeInput() = 0;
    // Raises or drops the RTS modem line.
    virtual bool setRts(bool on) = 0;
};

// The device a port name stands for: "COM" n is /dev/ttyS(n-1); a name starting with "/" is a
// device path as it stands; anything else names no device.
std::optional<std::string> portDevicePath(const Bytes& portName);

// Whether a capture is there to be filed: a regular file of the user's at `path` (matched without
// regard to case, no link followed), in a directory fit to be the work directory.
bool captureFileAt(const std::string& path);

// One port and one capture, used by one thread at a time; the stop signal may be raised from
// any thread.
class SerialLine {
public:
    SerialLine() = default;
    // A line over a port made elsewhere (a stand-in, or a port wrapped to watch it).
    explicit SerialLine(std::unique_ptr<SerialPort> port) : port_(std::move(port)) {}
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Closes any port held before and opens the named one for this program alone, raw, with the
    // line as it was. False when the name names no device, the device cannot be opened or
    // another program holds it; the line then has no port.
    bool openPort(const Bytes& portName);
    bool hasPort() const { return port_ != nullptr; }
    // Closes the port (the capture stays as it is).
    void closePort() { port_.reset(); }

    // The configuration of the port; each gives false on failure.
    bool setQueueSizes(std::uint32_t inQueue, std::uint32_t outQueue);
    bool setTimeouts(const CommTimeouts& timeouts);
    bool setLineParams(std::uint32_t baud, std::uint8_t dataBits);

    StopSignal& stop() { return stop_; }

    // Waits for one character and gives it (length 1), or the empty text for a NUL byte or a
    // read that found nothing. A capture write that fails turns the character into 0xFF.
    // Throws LineStopped (nothing written to the capture) or PortError.
    Bytes readChar();

    // Reads until `target` has come in, matching from every start position; no byte after the
    // match is consumed. Gives true then; false at once for an empty target, which no stream
    // can hold. Throws LineStopped or PortError.
    bool waitFor(const Bytes& target);

    // Sends `text` and one CR, all of it (also beyond 2998 bytes). Gives the byte count of the
    // last write. Throws PortError when a write fails or moves nothing within the write
    // time-out, LineStopped when stopped.
    std::size_t sendLine(const Bytes& text);

    // Sends each line of the file with sendLine, in order: CR LF, a lone CR and a lone LF end a
    // line, the text ends at the first NUL, a line end at the very end adds no empty line.
    // Throws FileError when the file cannot be read, and what sendLine throws.
    void sendFile(const std::string& path);

    // Throws away what has come in and not been read.
    bool purgeInput();

    // Opens the capture, appending to an existing file. False when a capture is already open.
    // Throws FileError naming the path when the file cannot be opened or created, and when it
    // is not a regular file of the user's (a symbolic link is never followed) or its directory
    // is no work directory (workDirProblem).
    bool openCapture(const std::string& path);

    // Closes the capture, writing out what is buffered. False when none was open. Throws
    // FileError when the buffered bytes cannot be written (the capture then stays open).
    bool closeCapture();

    bool captureOpen() const { return capture_ != nullptr; }
    const std::string& capturePath() const { return capturePath_; }

private:
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<SerialPort> port_;
    StopSignal stop_;
    // Written through the C library's buffer: one call per character stays cheap at full speed.
    std::unique_ptr<std::FILE, CloseFile> capture_;
    std::string capturePath_;
    bool rtsDropped_ = false;  // dropped after an input overflow, raised once the input is read empty
};

}  // namespace mirview
