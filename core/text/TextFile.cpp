#include "core/text/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

}  // namespace

void writeFileAtomic(const std::string& path, const Bytes& content) {
    const std::string target = resolveNoCase(path);
    std::string aside = directoryOf(target) + "/." + nameOf(target) + ".XXXXXX";
    errno = 0;
    int fd = ::mkstemp(aside.data());
    if (fd < 0) throw FileError(target, "ファイルを作成できません");
    // Keep the old file's permissions; a new file gets the usual ones.
    struct stat st {};
    mode_t mode = 0644;
    if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    ::fchmod(fd, mode);
    bool ok = writeAll(fd, content.data(), content.size()) && ::fsync(fd) == 0;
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
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw FileError(target, "ファイルを作成できません");
    bool ok = writeAll(fd, content.data(), content.size());
    int saved = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        errno = saved;
        throw FileError(target, "ファイルに書き込めません");
    }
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
