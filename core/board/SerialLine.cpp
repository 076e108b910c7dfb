/*
 * Drives a serial port with waits that another thread can break off through a stop signal.
 * openPort() turns a port name into a device and must succeed before the other port calls, which
 * use port_ unchecked. receive() and sendBytes() look at the signal around their waits and throw
 * LineStopped once it is raised; it stays raised until reset().
 */
#include "core/board/SerialLine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "core/board/TermiosPort.h"
#include "core/settings/SideFiles.h"

namespace mirview {

// Non-blocking, so reset() returns at once even when no request was made.
StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
}

StopSignal::~StopSignal() { ::close(fd_); }

void StopSignal::request() {
    // The flag is set before the descriptor is written, so whoever wakes on the descriptor finds
    // it already set.
    requested_ = true;
    std::uint64_t one = 1;
    // A full counter is still readable, so a failed write loses nothing.
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

bool StopSignal::requested() const { return requested_; }

void StopSignal::reset() {
    requested_ = false;
    std::uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(fd_, &count, sizeof count);
}

std::optional<std::string> portDevicePath(const Bytes& portName) {
    if (!portName.empty() && portName[0] == '/') return portName;
    // The prefix is accepted as "COM" or "com" but not in mixed case, and at least one character
    // must follow it.
    if (portName.size() < 4 || (portName.compare(0, 3, "COM") != 0 && portName.compare(0, 3, "com") != 0))
        return std::nullopt;
    std::string digits = portName.substr(3);
    // At most three digits, so std::stoi below can neither fail nor overflow.
    if (digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int n = std::stoi(digits);
    if (n < 1) return std::nullopt;
    // COM numbers start at 1 and ttyS numbers at 0: COM3 becomes /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(n - 1);
}

bool SerialLine::openPort(const Bytes& portName) {
    // The port held before goes first, so that the same device can be opened again.
    port_.reset();
    if (std::optional<std::string> device = portDevicePath(portName)) port_ = openTermiosPort(*device);
    return port_ != nullptr;
}

bool SerialLine::setQueueSizes(std::uint32_t inQueue, std::uint32_t outQueue) {
    return port_->setQueueSizes(inQueue, outQueue);
}

bool SerialLine::setTimeouts(const CommTimeouts& timeouts) { return port_->setTimeouts(timeouts); }

bool SerialLine::setLineParams(std::uint32_t baud, std::uint8_t dataBits) {
    return port_->setLineParams(baud, dataBits);
}

std::size_t SerialLine::receive(char* buffer, std::size_t size, int timeoutMs) {
    if (stop_.requested()) throw LineStopped();
    PortStatus status = port_->clearCommError();
    // Only a plain queue overflow asks the far end to hold off; other errors leave RTS alone.
    if (status.errors == kLineRxOver && port_->setRts(false)) rtsDropped_ = true;
    if (status.inQueue == 0) {
        // The queue is empty, so the far end may send again; without this the wait could last
        // forever on a held-off sender. If raising RTS fails, rtsDropped_ stays set and the next
        // empty queue tries again.
        if (rtsDropped_ && port_->setRts(true)) rtsDropped_ = false;
        const PortWait wait = port_->waitReadable(stop_, timeoutMs);
        if (wait == PortWait::Stopped) throw LineStopped();
        if (wait == PortWait::TimedOut) return 0;
    }
    const std::size_t n = port_->read(buffer, size);
    if (stop_.requested()) throw LineStopped();
    return n;
}

std::size_t SerialLine::sendBytes(const Bytes& data) {
    CommTimeouts t = port_->timeouts();
    // The limit covers the whole send: 100 bytes with a multiplier of 2 and a constant of 500 get
    // 700 ms. A result of 0 means no limit. The 64-bit product cannot wrap.
    std::uint64_t limitMs = std::uint64_t(t.writeTotalTimeoutMultiplier) * data.size() + t.writeTotalTimeoutConstant;
    const auto start = std::chrono::steady_clock::now();
    std::size_t done = 0;
    std::size_t last = 0;
    int idle = 0;  // writes that moved nothing although the port said it would take bytes
    while (done < data.size()) {
        if (stop_.requested()) throw LineStopped();
        int waitMs = -1;
        if (limitMs > 0) {
            auto spent =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            // Stops at 0 once the time is spent, since the unsigned subtraction would otherwise
            // wrap to a huge wait.
            std::uint64_t left = spent >= 0 && std::uint64_t(spent) < limitMs ? limitMs - std::uint64_t(spent) : 0;
            waitMs = static_cast<int>(std::min<std::uint64_t>(left, 0x7fffffff));
        }
        PortWait w = port_->waitWritable(stop_, waitMs);
        if (w == PortWait::Stopped) throw LineStopped();
        last = w == PortWait::Ready ? port_->write(data.data() + done, data.size() - done) : 0;
        idle = w == PortWait::Ready && last == 0 ? idle + 1 : 0;
        // Running out of time fails only when nothing moved in that round, so a port that still
        // takes bytes at once may finish late. The idle count ends a loop in which the port keeps
        // reporting ready but accepts nothing, even without a limit.
        if ((last == 0 && waitMs == 0) || idle > 1000) throw PortError("送信が時間内に終わりません");
        done += last;
    }
    // All of the data has gone out here; the value is the size of the final write, or 0 for empty
    // data.
    return last;
}

bool SerialLine::purgeInput() { return port_->purgeInput(); }

}  // namespace mirview
