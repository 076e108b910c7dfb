#include "core/settings/MemberFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "core/settings/SideFiles.h"

namespace mirview {

std::optional<MemberFile::Identity> MemberFile::identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(resolveNoCase(path).c_str(), &st) != 0) return std::nullopt;
    return Identity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                    static_cast<long long>(st.st_size),
                    static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

std::optional<Lines> MemberFile::readIfChanged(const std::string& path) {
    const std::optional<Identity> now = identityOf(path);
    if (!now || now == seen_) return std::nullopt;
    // A file replaced while it is read is read again next time: what is kept is the older
    // identity.
    seen_ = now;
    return readListFile(path);
}

void MemberFile::write(const std::string& path, const Lines& members) {
    if (!written_ || members.size() < writtenCount_ || identityOf(path) != written_) {
        writeWhole(path, members);
        return;
    }
    if (members.size() == writtenCount_) return;
    Bytes added;
    for (std::size_t i = writtenCount_; i < members.size(); ++i) {
        added += members[i];
        added += "\r\n";
    }
    // A failed append is cut back, which changes the file's time: the next write is whole.
    appendToFile(path, added);
    unflushed_ = true;
    writtenCount_ = members.size();
    written_ = seen_ = identityOf(path);
}

void MemberFile::finish(const std::string& path, const Lines& members) {
    write(path, members);
    if (unflushed_) flush(path);
    forgetWritten();
}

void MemberFile::writeWhole(const std::string& path, const Lines& members) {
    written_.reset();
    const Bytes content = joinLinesCrLf(members);
    // A file that holds these bytes already stays as it is: the end of a reading that met no new
    // author writes nothing and waits for no disk.
    if (readFileBytes(path) == content) {
        if (unflushed_) flush(path);
    } else {
        writeFileAtomic(path, content);  // flushed before it replaces the old file
    }
    unflushed_ = false;
    writtenCount_ = members.size();
    written_ = seen_ = identityOf(path);
}

void MemberFile::flush(const std::string& path) {
    const std::string file = resolveNoCase(path);
    errno = 0;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(file, "ファイルに書き込めません");
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!ok) {
        errno = saved;
        throw FileError(file, "ファイルに書き込めません");
    }
    unflushed_ = false;
}

}  // namespace mirview
