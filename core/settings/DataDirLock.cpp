#include "core/settings/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace mirview {

namespace {

// Never through a symbolic link, never blocking on a FIFO planted under the name, and not
// handed to the editor or any other program started while it is open.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

int openLockFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0666);
    // flock needs no write access: a lock file someone else created still serves.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool flockRetrying(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

DataDirLock::DataDirLock(const std::string& programDir) : fd_(openLockFile(programDir + kDataDirLockName)) {}

DataDirLock::~DataDirLock() {
    // Closing the only descriptor of the open file gives the lock up.
    if (fd_ >= 0) ::close(fd_);
}

bool DataDirLock::tryLock() {
    if (held_ || fd_ < 0) return true;
    if (flockRetrying(fd_, LOCK_EX | LOCK_NB)) {
        held_ = true;
        return true;
    }
    // EWOULDBLOCK: another program holds it. Any other failure (a file system without locks)
    // leaves nothing to wait for.
    return errno != EWOULDBLOCK;
}

void DataDirLock::lock(const std::function<void()>& onWait) {
    if (tryLock()) return;
    if (onWait) onWait();
    held_ = flockRetrying(fd_, LOCK_EX);
}

void DataDirLock::unlock() {
    if (!held_) return;
    ::flock(fd_, LOCK_UN);
    held_ = false;
}

}  // namespace mirview
