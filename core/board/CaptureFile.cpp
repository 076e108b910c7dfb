#include "core/board/CaptureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/settings/SideFiles.h"

namespace mirview {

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

CaptureFile::~CaptureFile() {
    if (fd_ < 0) return;
    flush();
    ::close(fd_);
}

bool CaptureFile::open(const std::string& path) {
    if (fd_ >= 0) return false;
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
    fd_ = fd.release();
    path_ = actual;
    buffer_.clear();
    return true;
}

void CaptureFile::append(const char* data, std::size_t size) {
    buffer_.append(data, size);
    // A long listing that never pauses still reaches the disk in blocks.
    constexpr std::size_t kLargeBuffer = 1 << 16;
    if (buffer_.size() >= kLargeBuffer) flush();
}

bool CaptureFile::flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            buffer_.erase(0, done);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return true;
}

bool CaptureFile::close() {
    if (fd_ < 0) return false;
    errno = 0;
    if (!flush()) throw FileError(path_, "ファイルに書き込めません");
    errno = 0;
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) throw FileError(path_, "ファイルに書き込めません");
    return true;
}

}  // namespace mirview
