#include "core/compose/UploadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"

namespace mirview {

namespace {

// The line that ends a text at the board.
constexpr const char* kEndMark = ".";

// Appends the whole file at `path` to `out`, read straight into it so that the file is held
// once. Throws FileError naming the file when it cannot be opened or read (a directory in the
// way, a file the user may not read).
void appendFileBytes(const std::string& path, Bytes& out) {
    errno = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        throw FileError(path, "ファイルを開けません");
    }
    std::size_t used = out.size();
    // Room for the size it has now, the CR LF a last line may lack, and a byte to see the end.
    out.resize(used + static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + 3);
    for (;;) {
        if (used == out.size()) out.resize(out.size() * 2);  // it grew while read
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            throw FileError(path, "ファイルを開けません");
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(used);
}

// How many line ends of text[from, end) are a lone CR or a lone LF. Each CR and LF is found by
// memchr, so a file of CR LF only is looked through at the speed of memory.
std::size_t loneLineEnds(const Bytes& text, std::size_t from) {
    const char* const begin = text.data() + from;
    const char* const end = text.data() + text.size();
    auto find = [end](const char* from, char c) {
        return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
    };
    std::size_t lone = 0;
    for (const char* p = begin; (p = find(p, '\r')) != nullptr; ++p) {
        if (p + 1 == end || p[1] != '\n') ++lone;
    }
    for (const char* p = begin; (p = find(p, '\n')) != nullptr; ++p) {
        if (p == begin || p[-1] != '\r') ++lone;
    }
    return lone;
}

// Gives every line of text[from, end) its CR LF, in place: a lone CR or a lone LF becomes CR LF,
// and a last line without a line end gets one. What the program wrote has only CR LF and stays
// as it stands; a user's editor may have left the others.
void endLinesWithCrLf(Bytes& text, std::size_t from) {
    if (const std::size_t lone = loneLineEnds(text, from); lone > 0) {
        // Widened from the end, each byte moved once.
        std::size_t src = text.size();
        text.resize(text.size() + lone);
        std::size_t dst = text.size();
        bool lineFeedAfter = false;  // whether the byte after `src` was an LF before the move
        while (src > from) {
            const char c = text[--src];
            const bool loneEnd = (c == '\r' && !lineFeedAfter) || (c == '\n' && (src == from || text[src - 1] != '\r'));
            if (loneEnd) {
                text[--dst] = '\n';
                text[--dst] = '\r';
            } else {
                text[--dst] = c;
            }
            lineFeedAfter = c == '\n';
        }
    }
    if (text.size() > from && text.back() != '\n') text += "\r\n";
}

}  // namespace

std::string workFilePath(const Bytes& tmpDir) { return resolveNoCase(pathFromSetting(tmpDir) + kWorkFileName); }

std::string uploadFilePath(const std::string& settingsPath) {
    return uploadFileIn(SettingsFile(settingsPath).text(SettingKey::UpFile, Reader::UploadFile));
}

std::string uploadFileIn(const Bytes& upDir) { return resolveNoCase(pathFromSetting(upDir) + kUploadFileName); }

void prependToUploadFile(const std::string& settingsPath, const Lines& lines) {
    prependLinesToFile(uploadFilePath(settingsPath), lines);
}

void prependLinesToFile(const std::string& path, const Lines& lines) {
    // One block in memory, the new lines then the old bytes, written once: the file is held
    // once, never split into lines.
    Bytes combined = joinLinesCrLf(lines);
    const std::size_t oldFrom = combined.size();
    // An upload file that exists but cannot be read must not be replaced by the new block alone.
    if (existsNoCase(path)) {
        appendFileBytes(resolveNoCase(path), combined);
        endLinesWithCrLf(combined, oldFrom);
    }
    writeFileAtomic(path, combined);
}

Lines buildCommandBlock(const Bytes& target, const Bytes& title, const Lines& body, const Bytes& sign) {
    Lines block;
    block.reserve(body.size() + 4);
    block.push_back("W " + target);
    block.push_back(title);
    block.insert(block.end(), body.begin(), body.end());
    block.push_back(sign);
    block.push_back(kEndMark);
    return block;
}

std::optional<std::size_t> firstEndMarkLine(const Lines& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kEndMark) return i + 1;
    }
    return std::nullopt;
}

Lines buildMailBlocks(const Lines& recipients, const Bytes& title, const Lines& text, const Bytes& sign) {
    Lines tail = text;
    tail.push_back(Bytes());
    tail.push_back(sign);
    tail.push_back(kEndMark);
    Lines blocks;
    for (const Bytes& call : recipients) {
        blocks.push_back("W " + call);
        blocks.push_back(title);
        blocks.push_back(Bytes());
        blocks.insert(blocks.end(), tail.begin(), tail.end());
    }
    return blocks;
}

}  // namespace mirview
