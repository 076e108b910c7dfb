#include "core/text/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>

namespace mirview {

FileError::FileError(const std::string& path, const std::string& action)
    : std::runtime_error(action + ": " + path +
                         (errno ? std::string(" (") + std::strerror(errno) + ")" : std::string())),
      path_(path) {}

Lines splitLines(const Bytes& text) {
    Lines lines;
    Bytes current;
    bool pending = false;  // characters since the last line end
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            pending = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current.push_back(c);
            pending = true;
        }
    }
    if (pending) lines.push_back(std::move(current));
    return lines;
}

Bytes joinLinesCrLf(const Lines& lines) {
    std::size_t size = 0;
    for (const Bytes& line : lines) size += line.size() + 2;
    Bytes out;
    out.reserve(size);
    for (const Bytes& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::optional<Bytes> readFileBytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Bytes content;
    if (st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

Lines readLinesOrThrow(const std::string& path) {
    errno = 0;
    std::optional<Bytes> content = readFileBytes(path);
    if (!content) throw FileError(path, "ファイルを開けません");
    return splitLines(*content);
}

namespace {

constexpr std::string_view kTemporaryMark = ".mirview-";
constexpr std::size_t kTemporaryRandomLength = 6;
constexpr const char* kTemporaryLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporaryLetterCount = 62;
constexpr int kTemporaryNameAttempts = 100;
constexpr int kMostLinkHops = 40;  // the kernel's own limit
// What open() asks for a new file; the umask takes away what the user keeps from others.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at (which need not exist yet); `path` itself when it
// is no link. Replacing that file, rather than the link, keeps the link and changes what it
// shows. A link another user made is not followed, so no one can point the program's writes
// at a file of the user's; it is replaced itself, as any file.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMostLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) return current;
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return current;
        target.resize(static_cast<std::size_t>(n));
        if (target.front() != '/') target.insert(0, directoryOf(current) + "/");
        current = std::move(target);
    }
    errno = ELOOP;
    throw FileError(path, "ファイルを作成できません");
}

// The permissions of an existing file, after refusing one the user may not write: on the platform
// the program came from a read-only file cannot be written, so it is not replaced behind the
// user's back. The superuser may write anything; for it a file without any write permission is
// the read-only one. Nothing for a file that does not exist yet.
std::optional<mode_t> writableFileMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) throw FileError(path, "ファイルに書き込めません");
    if ((st.st_mode & kAnyWrite) == 0) {
        errno = EACCES;
        throw FileError(path, "ファイルに書き込めません");
    }
    return st.st_mode & 07777;
}

// Creates a new temporary sibling of `target` with a name isTemporaryFileName knows, so that
// the clean-up at start finds it when a killed program left it. -1 with errno on failure.
int createTemporarySibling(const std::string& target, std::string& aside) {
    std::random_device random;
    const std::string stem = directoryOf(target) + "/." + nameOf(target) + std::string(kTemporaryMark);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        std::string name = stem;
        for (std::size_t i = 0; i < kTemporaryRandomLength; ++i)
            name += kTemporaryLetters[random() % kTemporaryLetterCount];
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0) {
            aside = std::move(name);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool isTemporaryLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

void writeFileAtomic(const std::string& path, const Bytes& content) {
    errno = 0;
    const std::string target = followLinks(resolveNoCase(path));
    const std::optional<mode_t> oldMode = writableFileMode(target);
    std::string aside;
    int fd = createTemporarySibling(target, aside);
    if (fd < 0) throw FileError(target, "ファイルを作成できません");
    // A replaced file keeps its permissions; a new one has what the umask left at creation.
    bool ok = !oldMode || ::fchmod(fd, *oldMode) == 0;
    ok = ok && writeAll(fd, content.data(), content.size()) && ::fsync(fd) == 0;
    int saved = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(aside.c_str(), target.c_str()) != 0) {
        if (ok) saved = errno;
        ::unlink(aside.c_str());
        errno = saved;
        throw FileError(target, "ファイルに書き込めません");
    }
}

void writeLinesAtomic(const std::string& path, const Lines& lines) { writeFileAtomic(path, joinLinesCrLf(lines)); }

void appendToFile(const std::string& path, const Bytes& content) {
    const std::string target = resolveNoCase(path);
    errno = 0;
    writableFileMode(target);
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kNewFileMode);
    if (fd < 0) throw FileError(target, "ファイルを作成できません");
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        throw FileError(target, "ファイルに書き込めません");
    }
    bool ok = writeAll(fd, content.data(), content.size());
    int saved = errno;
    // Half an article left at the end would swallow the next one when the file is read back: a
    // failed append leaves the file as it was before it.
    if (!ok) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, before.st_size);
    }
    if (::close(fd) != 0 && ok) {
        saved = errno;
        ok = false;
        [[maybe_unused]] const int cut = ::truncate(target.c_str(), before.st_size);
    }
    if (!ok) {
        errno = saved;
        throw FileError(target, "ファイルに書き込めません");
    }
}

bool isTemporaryFileName(const std::string& name) {
    // "." + at least one byte of the file's name + the mark + the random letters.
    if (name.size() < 2 + kTemporaryMark.size() + kTemporaryRandomLength || name.front() != '.') return false;
    const std::size_t letters = name.size() - kTemporaryRandomLength;
    if (name.compare(letters - kTemporaryMark.size(), kTemporaryMark.size(), kTemporaryMark) != 0) return false;
    for (std::size_t i = letters; i < name.size(); ++i) {
        if (!isTemporaryLetter(name[i])) return false;
    }
    return true;
}

int removeStaleTemporaryFiles(const std::string& dir, long ageSeconds) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    std::vector<std::string> candidates;
    while (dirent* entry = ::readdir(d)) {
        if (isTemporaryFileName(entry->d_name)) candidates.emplace_back(entry->d_name);
    }
    const std::time_t cutoff = std::time(nullptr) - ageSeconds;
    const int dirFd = ::dirfd(d);
    int removed = 0;
    for (const std::string& name : candidates) {
        // Not through a link, not a directory, nobody else's, and not one a running write is filling.
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_mtime >= cutoff) continue;
        if (::unlinkat(dirFd, name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

std::string resolveNoCase(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return path;
    const std::string dir = directoryOf(path);
    const std::string name = nameOf(path);
    if (name.empty()) return path;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return path;
    std::string found;
    while (dirent* entry = ::readdir(d)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(d);
    if (found.empty()) return path;
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

bool existsNoCase(const std::string& path) {
    struct stat st {};
    return ::stat(resolveNoCase(path).c_str(), &st) == 0;
}

bool removeNoCase(const std::string& path) { return ::unlink(resolveNoCase(path).c_str()) == 0; }

}  // namespace mirview
