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

namespace {

// A descriptor closed when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool isOwnRegularFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid(); }

}  // namespace

bool captureFileAt(const std::string& path) {
    const std::string actual = resolveNoCase(path);
    FileDescriptor dir(::open(directoryOf(actual).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || workDirProblem(dir.get())) return false;
    struct stat st {};
    return ::fstatat(dir.get(), nameOf(actual).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && isOwnRegularFile(st);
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

Bytes SerialLine::readChar() {
    if (stop_.requested()) throw LineStopped();
    PortStatus status = port_->clearCommError();
    // Only a plain queue overflow asks the far end to hold off; other errors leave RTS alone.
    if (status.errors == kLineRxOver && port_->setRts(false)) rtsDropped_ = true;
    if (status.inQueue == 0) {
        if (rtsDropped_ && port_->setRts(true)) rtsDropped_ = false;
        // The capture is current on disk whenever the line is quiet.
        if (capture_) std::fflush(capture_.get());
        if (port_->waitReadable(stop_) == PortWait::Stopped) throw LineStopped();
    }
    char c = 0;
    std::size_t n = port_->read(&c, 1);
    if (stop_.requested()) throw LineStopped();
    if (n == 0 || c == '\0') return {};
    if (capture_ && std::fputc(static_cast<unsigned char>(c), capture_.get()) == EOF) {
        std::clearerr(capture_.get());
        return Bytes(1, '\xFF');
    }
    return Bytes(1, c);
}

bool SerialLine::waitFor(const Bytes& target) {
    if (target.empty()) return false;
    Bytes window;
    for (;;) {
        while (window.empty()) window += readChar();
        if (window[0] == target[0]) {
            // A NUL or an empty read adds nothing, so fill the window up to the target's length.
            while (window.size() < target.size()) window += readChar();
            if (window == target) return true;
        }
        window.erase(0, 1);
    }
}

std::size_t SerialLine::sendLine(const Bytes& text) {
    const Bytes data = text + '\r';
    CommTimeouts t = port_->timeouts();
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
            std::uint64_t left = spent >= 0 && std::uint64_t(spent) < limitMs ? limitMs - std::uint64_t(spent) : 0;
            waitMs = static_cast<int>(std::min<std::uint64_t>(left, 0x7fffffff));
        }
        PortWait w = port_->waitWritable(stop_, waitMs);
        if (w == PortWait::Stopped) throw LineStopped();
        last = w == PortWait::Ready ? port_->write(data.data() + done, data.size() - done) : 0;
        idle = w == PortWait::Ready && last == 0 ? idle + 1 : 0;
        if ((last == 0 && waitMs == 0) || idle > 1000) throw PortError("送信が時間内に終わりません");
        done += last;
    }
    return last;
}

void SerialLine::sendFile(const std::string& path) {
    std::optional<Bytes> content = readFileBytes(resolveNoCase(path));
    if (!content) throw FileError(path, "ファイルを開けません");
    Bytes text = content->substr(0, content->find('\0'));
    for (const Bytes& l : splitLines(text)) sendLine(l);
}

bool SerialLine::purgeInput() { return port_->purgeInput(); }

bool SerialLine::openCapture(const std::string& path) {
    if (capture_) return false;
    std::string actual = resolveNoCase(path);
    errno = 0;
    // The directory is looked at through the descriptor the file is then made in, so it cannot
    // be swapped between the look and the opening.
    FileDescriptor dir(::open(directoryOf(actual).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) throw FileError(path, "ファイルを作成できません");
    if (std::optional<std::string> problem = workDirProblem(dir.get())) {
        errno = 0;
        throw FileError(path, *problem);
    }
    // Never through a link, and without waiting on a FIFO: only a regular file of the user's
    // takes the board's text. A capture left by an earlier call is appended to.
    FileDescriptor fd(::openat(dir.get(), nameOf(actual).c_str(),
                               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        if (errno == ELOOP) throw FileError(path, "シンボリックリンクには書き込みません");
        throw FileError(path, "ファイルを作成できません");
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !isOwnRegularFile(st)) {
        errno = 0;
        throw FileError(path, "自分の通常のファイルではないので書き込みません");
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw FileError(path, "ファイルを作成できません");
    std::unique_ptr<std::FILE, CloseFile> file(::fdopen(fd.get(), "a"));
    if (!file) throw FileError(path, "ファイルを作成できません");
    fd.release();
    capture_ = std::move(file);
    capturePath_ = actual;
    return true;
}

bool SerialLine::closeCapture() {
    if (!capture_) return false;
    errno = 0;
    if (std::fflush(capture_.get()) != 0) throw FileError(capturePath_, "ファイルに書き込めません");
    errno = 0;
    if (std::fclose(capture_.release()) != 0) throw FileError(capturePath_, "ファイルに書き込めません");
    return true;
}

}  // namespace mirview
