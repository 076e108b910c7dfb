#pragma once
// The serial line to the TNC: one port. Reads what has come in, sends bytes and lines, with the
// port's flow control and write time-out. Nothing is converted: every text is Shift-JIS bytes.
//
// Every blocking operation also watches the line's stop signal, so another thread can end a
// call at once; a port that goes away ends the operation with PortError instead of a hang.

#include <atomic>
#include <cstddef>
#include <cstdint>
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
    // Blocks until input can be read, `timeoutMs` passed (negative: no limit) or `stop` is
    // raised. Throws PortError when the port went away.
    virtual PortWait waitReadable(const StopSignal& stop, int timeoutMs) = 0;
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

// One port, used by one thread at a time; the stop signal may be raised from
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
    // Closes the port.
    void closePort() { port_.reset(); }

    // The configuration of the port; each gives false on failure.
    bool setQueueSizes(std::uint32_t inQueue, std::uint32_t outQueue);
    bool setTimeouts(const CommTimeouts& timeouts);
    bool setLineParams(std::uint32_t baud, std::uint8_t dataBits);

    StopSignal& stop() { return stop_; }

    // Waits at most `timeoutMs` (negative: no limit) for input and gives up to `size` bytes of
    // it, as they came (NUL bytes too); 0 when the time ran out. Throws LineStopped or
    // PortError.
    std::size_t receive(char* buffer, std::size_t size, int timeoutMs);

    // Sends all of `data` as it stands (also beyond 2998 bytes). Gives the byte count of the
    // last write. Throws PortError when a write fails or moves nothing within the write
    // time-out, LineStopped when stopped.
    std::size_t sendBytes(const Bytes& data);

    // Sends `text` and one CR, as sendBytes.
    std::size_t sendLine(const Bytes& text) { return sendBytes(text + '\r'); }

    // Throws away what has come in and not been read.
    bool purgeInput();

private:
    std::unique_ptr<SerialPort> port_;
    StopSignal stop_;
    bool rtsDropped_ = false;  // dropped after an input overflow, raised once the input is read empty
};

}  // namespace mirview
