/*
 * Opens a Linux terminal device and drives it through non-blocking calls, so that waiting happens
 * in poll() alone, together with the stop descriptor. openTermiosPort sets up the descriptor and
 * hands it to a TermiosPort, which closes it in the end. Input goes from the driver into a
 * 4096-byte buffer and from there to the caller, so waiting, reading, the status look and the
 * purge all have to count the bytes still held there.
 */
#include "core/board/TermiosPort.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace mirview {
namespace {

// B0 stands for a rate outside the table. To termios it means dropping the line, so setLineParams
// has to turn it away before it reaches cfsetospeed.
speed_t speedFor(std::uint32_t baud) {
    switch (baud) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            return B0;
    }
}

tcflag_t sizeFor(std::uint8_t dataBits) {
    switch (dataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        case 8:
            return CS8;
        default:
            return 0;
    }
}

class TermiosPort final : public SerialPort {
public:
    TermiosPort(int fd, std::string device) : fd_(fd), device_(std::move(device)) {
        // The driver's counters may already hold errors from before this open, so their state now
        // is the base for the first look. Where the driver has no such counters, the error bits
        // stay 0.
        haveCounts_ = ::ioctl(fd_, TIOCGICOUNT, &counts_) == 0;
    }

    ~TermiosPort() override {
        // The exclusive flag outlives this descriptor while others keep the device open.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }

    bool setQueueSizes(std::uint32_t, std::uint32_t) override {
        // The driver's queues have fixed sizes here; only a dead descriptor is a failure.
        return ::fcntl(fd_, F_GETFL) != -1;
    }

    bool setTimeouts(const CommTimeouts& timeouts) override {
        timeouts_ = timeouts;
        return true;
    }

    CommTimeouts timeouts() const override { return timeouts_; }

    bool setLineParams(std::uint32_t baud, std::uint8_t dataBits) override {
        speed_t speed = speedFor(baud);
        tcflag_t size = sizeFor(dataBits);
        termios tio{};
        if (speed == B0 || size == 0 || ::tcgetattr(fd_, &tio) != 0) return false;
        if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return false;
        // Parity and the second stop bit are switched off here too, so a successful call leaves no
        // parity and one stop bit. Hardware flow control stays as tcgetattr gave it.
        tio.c_cflag = (tio.c_cflag & ~(CSIZE | PARENB | CSTOPB)) | size;
        tio.c_cc[VSTART] = 0x11;
        tio.c_cc[VSTOP] = 0x13;
        return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
    }

    PortStatus clearCommError() override {
        PortStatus status;
        // Bytes already taken from the driver need no look at it; errors since the last look
        // are still counted at the next one.
        if (begin_ != end_) {
            status.inQueue = end_ - begin_;
            return status;
        }
        int waiting = 0;
        if (::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0) status.inQueue = static_cast<std::size_t>(waiting);
        status.inQueue += end_ - begin_;
        serial_icounter_struct now{};
        // The counters are running totals, so a bit is set when its count differs from the last
        // look. With frame at 3 then and 5 now, kLineFrame is set once for both errors; a next
        // look that still finds 5 leaves it clear.
        if (haveCounts_ && ::ioctl(fd_, TIOCGICOUNT, &now) == 0) {
            if (now.buf_overrun != counts_.buf_overrun) status.errors |= kLineRxOver;
            if (now.overrun != counts_.overrun) status.errors |= kLineOverrun;
            if (now.parity != counts_.parity) status.errors |= kLineRxParity;
            if (now.frame != counts_.frame) status.errors |= kLineFrame;
            if (now.brk != counts_.brk) status.errors |= kLineBreak;
            counts_ = now;
        }
        return status;
    }

    PortWait waitReadable(const StopSignal& stop, int timeoutMs) override {
        // poll() sees only the driver's queue. Without this look at the buffer, a caller that read
        // part of a block could wait out its time with the rest already here.
        if (begin_ != end_) return PortWait::Ready;
        short revents = pollWith(POLLIN, stop, timeoutMs);
        if (revents < 0) return PortWait::Stopped;
        if (revents == 0) return PortWait::TimedOut;
        if (revents & (POLLERR | POLLNVAL)) throw PortError(goneMessage());
        // A hang-up still lets what arrived before it be read; read() reports the end.
        hungUp_ = (revents & POLLHUP) != 0;
        return PortWait::Ready;
    }

    std::size_t read(char* buffer, std::size_t size) override {
        // The driver is asked only once the buffer is used up. If 10 bytes came in and size is 4,
        // three calls give 4, 4 and 2 bytes, and the fourth goes to the driver again.
        if (begin_ == end_) {
            ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) return 0;
                throw PortError(goneMessage());
            }
            // With VMIN and VTIME at 0, a read of 0 bytes can also mean that nothing is there yet;
            // it counts as the end only after waitReadable has seen a hang-up.
            if (n == 0 && hungUp_) throw PortError(goneMessage());
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
        }
        std::size_t take = std::min(size, end_ - begin_);
        std::memcpy(buffer, buffer_ + begin_, take);
        begin_ += take;
        return take;
    }

    PortWait waitWritable(const StopSignal& stop, int timeoutMs) override {
        short revents = pollWith(POLLOUT, stop, timeoutMs);
        if (revents < 0) return PortWait::Stopped;
        if (revents & (POLLERR | POLLNVAL | POLLHUP)) throw PortError(goneMessage());
        return revents & POLLOUT ? PortWait::Ready : PortWait::TimedOut;
    }

    std::size_t write(const char* data, std::size_t size) override {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) return 0;
            throw PortError(goneMessage());
        }
        return static_cast<std::size_t>(n);
    }

    bool purgeInput() override {
        begin_ = end_ = 0;
        return ::tcflush(fd_, TCIFLUSH) == 0;
    }

    bool setRts(bool on) override {
        int bits = TIOCM_RTS;
        return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
    }

private:
    // The port's events, or -1 when the stop signal was raised first.
    short pollWith(short events, const StopSignal& stop, int timeoutMs) {
        pollfd fds[2] = {{fd_, events, 0}, {stop.fd(), POLLIN, 0}};
        for (;;) {
            int n = ::poll(fds, 2, timeoutMs);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw PortError(goneMessage());
            }
            // The stop signal comes first: when it and the port are ready together, the result is
            // -1 and the port's input stays queued.
            if (fds[1].revents != 0 || stop.requested()) return -1;
            return fds[0].revents;
        }
    }

    std::string goneMessage() const { return "ポートが使えなくなりました: " + device_; }

    int fd_;
    std::string device_;
    CommTimeouts timeouts_;
    serial_icounter_struct counts_{};
    bool haveCounts_ = false;
    bool hungUp_ = false;
    char buffer_[4096];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace

std::unique_ptr<SerialPort> openTermiosPort(const std::string& device) {
    // O_NONBLOCK also keeps the open itself from waiting for a carrier, and O_NOCTTY keeps the
    // device from becoming the program's controlling terminal.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    termios tio{};
    // flock turns away only programs that lock the device too; TIOCEXCL makes later ordinary opens
    // fail. Closing the descriptor on failure also gives up the lock.
    if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::tcgetattr(fd, &tio) != 0 ||
        ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Raw bytes both ways, 8N1, no modem control wait; speed and flow control as the port had them.
    tcflag_t flow = tio.c_cflag & CRTSCTS;
    // Taken before cfmakeraw, which clears IXON.
    tcflag_t softFlow = tio.c_iflag & (IXON | IXOFF);
    ::cfmakeraw(&tio);
    tio.c_cflag = (tio.c_cflag & ~(CSIZE | PARENB | CSTOPB | CRTSCTS)) | CS8 | CREAD | CLOCAL | flow;
    tio.c_iflag |= softFlow;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<TermiosPort>(fd, device);
}

}  // namespace mirview
