#include "core/board/SerialLine.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/board/TermiosPort.h"

namespace mirview {

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
}

StopSignal::~StopSignal() { ::close(fd_); }

void StopSignal::request() {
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
    if (portName.size() < 4 || (portName.compare(0, 3, "COM") != 0 && portName.compare(0, 3, "com") != 0))
        return std::nullopt;
    std::string digits = portName.substr(3);
    if (digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int n = std::stoi(digits);
    if (n < 1) return std::nullopt;
    return "/dev/ttyS" + std::to_string(n - 1);
}

SerialLine::~SerialLine() {
    if (capture_) std::fclose(capture_);
}

std::unique_ptr<SerialPort> OpenPort(const Bytes& portName) {
    std::optional<std::string> device = portDevicePath(portName);
    if (!device) return nullptr;
    return openTermiosPort(*device);
}

bool SetQueueSizes(SerialPort& port, std::uint32_t inQueue, std::uint32_t outQueue) {
    return port.setQueueSizes(inQueue, outQueue);
}

bool SetTimeouts(SerialPort& port, std::uint32_t readIntervalTimeout, std::uint32_t readTotalTimeoutMultiplier,
                 std::uint32_t readTotalTimeoutConstant, std::uint32_t writeTotalTimeoutMultiplier,
                 std::uint32_t writeTotalTimeoutConstant) {
    return port.setTimeouts({readIntervalTimeout, readTotalTimeoutMultiplier, readTotalTimeoutConstant,
                             writeTotalTimeoutMultiplier, writeTotalTimeoutConstant});
}

bool SetLineParams(SerialPort& port, std::uint32_t baud, std::uint8_t dataBits) {
    return port.setLineParams(baud, dataBits);
}

std::size_t ReadPortChar(SerialLine& line, Bytes& out) {
    out.clear();
    if (line.stop_.requested()) throw LineStopped();
    SerialPort& port = line.port();
    PortStatus status = port.clearCommError();
    // Only a plain queue overflow asks the far end to hold off; other errors leave RTS alone.
    if (status.errors == kLineRxOver && port.setRts(false)) line.rtsDropped_ = true;
    if (status.inQueue == 0) {
        if (line.rtsDropped_ && port.setRts(true)) line.rtsDropped_ = false;
        // The capture is current on disk whenever the line is quiet.
        if (line.capture_) std::fflush(line.capture_);
        if (port.waitReadable(line.stop_) == PortWait::Stopped) throw LineStopped();
    }
    char c = 0;
    std::size_t n = port.read(&c, 1);
    if (line.stop_.requested()) throw LineStopped();
    if (n == 0 || c == '\0') return 0;
    out.assign(1, c);
    if (line.capture_ && std::fputc(static_cast<unsigned char>(c), line.capture_) == EOF) {
        std::clearerr(line.capture_);
        out.assign(1, '\xFF');
    }
    return 1;
}

bool WaitFor(SerialLine& line, const Bytes& target) {
    if (target.empty()) return false;
    Bytes window;
    Bytes c;
    for (;;) {
        while (window.empty()) {
            ReadPortChar(line, c);
            window += c;
        }
        if (window[0] == target[0]) {
            // A NUL or an empty read adds nothing, so fill the window up to the target's length.
            while (window.size() < target.size()) {
                ReadPortChar(line, c);
                window += c;
            }
            if (window == target) return true;
        }
        window.erase(0, 1);
    }
}

std::size_t SendLine(SerialLine& line, const Bytes& text) {
    SerialPort& port = line.port();
    const Bytes data = text + '\r';
    CommTimeouts t = port.timeouts();
    std::uint64_t limitMs = std::uint64_t(t.writeTotalTimeoutMultiplier) * data.size() + t.writeTotalTimeoutConstant;
    const auto start = std::chrono::steady_clock::now();
    std::size_t done = 0;
    std::size_t last = 0;
    int idle = 0;  // writes that moved nothing although the port said it would take bytes
    while (done < data.size()) {
        if (line.stop().requested()) throw LineStopped();
        int waitMs = -1;
        if (limitMs > 0) {
            auto spent =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            std::uint64_t left = spent >= 0 && std::uint64_t(spent) < limitMs ? limitMs - std::uint64_t(spent) : 0;
            waitMs = static_cast<int>(std::min<std::uint64_t>(left, 0x7fffffff));
        }
        PortWait w = port.waitWritable(line.stop(), waitMs);
        if (w == PortWait::Stopped) throw LineStopped();
        last = w == PortWait::Ready ? port.write(data.data() + done, data.size() - done) : 0;
        idle = w == PortWait::Ready && last == 0 ? idle + 1 : 0;
        if ((last == 0 && waitMs == 0) || idle > 1000) throw PortError("送信が時間内に終わりません");
        done += last;
    }
    return last;
}

void SendFile(SerialLine& line, const std::string& path) {
    std::optional<Bytes> content = readFileBytes(resolveNoCase(path));
    if (!content) throw FileError(path, "ファイルを開けません");
    Bytes text = content->substr(0, content->find('\0'));
    for (const Bytes& l : splitLines(text)) SendLine(line, l);
}

bool OpenCapture(SerialLine& line, const std::string& path) {
    if (line.capture_) return false;
    std::string actual = resolveNoCase(path);
    errno = 0;
    std::FILE* f = std::fopen(actual.c_str(), "abe");
    if (!f) throw FileError(path, "ファイルを作成できません");
    line.capture_ = f;
    line.capturePath_ = actual;
    return true;
}

bool CloseCapture(SerialLine& line) {
    if (!line.capture_) return false;
    errno = 0;
    if (std::fflush(line.capture_) != 0) throw FileError(line.capturePath_, "ファイルに書き込めません");
    std::FILE* f = line.capture_;
    line.capture_ = nullptr;
    errno = 0;
    if (std::fclose(f) != 0) throw FileError(line.capturePath_, "ファイルに書き込めません");
    return true;
}

bool PurgeInput(SerialLine& line) { return line.port().purgeInput(); }

}  // namespace mirview
