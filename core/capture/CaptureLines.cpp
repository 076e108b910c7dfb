#include "core/capture/CaptureLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "core/capture/LineEnds.h"

namespace mirview {

OpenFile::OpenFile(const std::string& path) : path_(resolveNoCase(path)) {
    errno = 0;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw FileError(path_, "ファイルを開けません");
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<std::size_t>(st.st_size);
}

OpenFile::~OpenFile() { ::close(fd_); }

namespace {

// Whether the line at `p` starts with five dashes. Five bytes from a line's start are always
// there to read (the buffer has room past its last byte), and a line shorter than five ends in
// a CR within them, which is no "-".
[[gnu::always_inline]] inline bool startsTerminator(const char* p) {
    std::uint32_t head;
    std::memcpy(&head, p, 4);
    return (head == 0x2d2d2d2du) & (p[4] == '-');
}

// Less room than this left before the declared size: the last lines are taken one by one.
// Where lines end in CR LF, the room left after a pass is about two bytes a line more than the
// lines left hold: a few lines, not worth another pass.
constexpr long long kLeastPass = 128;

}  // namespace

// Two ways to go on. Many lines at once: every line that ends within `room` bytes of its start
// keeps the running size within the declared one (a line adds at most the bytes it spans), so
// while the line at the start is no terminator, the lines up to the last CR within reach that
// passLines went through are all taken, and its count of line-end bytes keeps the running size
// exact; the line ends found for next() are then searched again from there. Otherwise one
// line, as walkBody takes it.
BodyEnd FileLines::measureBody(long long declared) {
    long long running = 0;
    for (;;) {
        const long long room = declared - running;
        if (room >= kLeastPass && !startsTerminator(buffer_.data() + begin_)) {
            const std::size_t reach = std::min(end_ - begin_, static_cast<std::size_t>(room) + 1);
            const LinesPassed passed = passLines(buffer_.data() + begin_, reach);
            if (const void* lastCr =
                    passed.bytes > 0 ? ::memrchr(buffer_.data() + begin_, '\r', passed.bytes) : nullptr) {
                std::size_t next = static_cast<std::size_t>(static_cast<const char*>(lastCr) - buffer_.data()) + 1;
                next += buffer_[next] == '\n';  // the byte after the held ones is never an LF
                running += static_cast<long long>(next - begin_ - passed.endBytes);
                begin_ = next;
                searchFromBegin();
                continue;
            }
        }
        std::string_view line;
        if (!this->next(line)) return BodyEnd::TextEnd;
        running += static_cast<long long>(line.size());
        if (isTerminator(line)) return BodyEnd::Terminator;
        if (running > declared) return BodyEnd::Overrun;
    }
}

std::uint64_t FileLines::nextLineOffset() const {
    const std::uint64_t at = offset();
    // A line end at the last byte held may have its LF in what the next fill brings.
    if (eof_ || begin_ != end_ || end_ == 0 || buffer_[end_ - 1] != '\r') return at;
    char next = 0;
    for (;;) {
        errno = 0;
        const ssize_t n = ::pread(file_.fd(), &next, 1, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError(file_.path(), "ファイルを読めません");
        return at + (n == 1 && next == '\n');
    }
}

bool FileLines::searchMore() {
    for (;;) {
        const std::size_t searched = maskBase_ + 64 * searchedBlocks_;
        if (searched < end_) {
            const std::size_t blocks = std::min(blocksAtOnce_, (end_ - searched) / 64);
            if (blocks > 0 || eof_) {
                const char* const from = buffer_.data() + searched;
                const std::size_t length = blocks > 0 ? 64 * blocks : end_ - searched;
                const bool ctrlZ = blocks > 0 ? findLineEnds(from, blocks, masks_.data())
                                              : std::memchr(from, kCtrlZ, length) != nullptr;
                if (ctrlZ && ctrlZEndsText_) {
                    // The text ends at the Ctrl-Z: what is left before it is searched again.
                    const void* const stop = std::memchr(from, kCtrlZ, length);
                    end_ = searched + static_cast<std::size_t>(static_cast<const char*>(stop) - from);
                    buffer_[end_] = '\0';
                    eof_ = true;
                    continue;
                }
                if (blocks == 0) masks_[0] = lineEndsOfTail(from, length);
                maskBase_ = searched;
                nextMask_ = 0;
                searchedBlocks_ = std::max<std::size_t>(blocks, 1);
                blocksAtOnce_ = std::min(2 * blocksAtOnce_, kMostBlocks);
                return true;
            }
        } else if (eof_) {
            return false;
        }
        fill();
    }
}

void FileLines::fill() {
    const std::size_t searched = std::min(maskBase_ + 64 * searchedBlocks_, end_);
    // A line that ended at the last byte held may have its LF in what comes next.
    const bool lfMayFollow = begin_ == end_ && end_ > 0 && buffer_[end_ - 1] == '\r';
    // Keep the unfinished line and the bytes not searched yet; the LF of a CR LF can put the
    // line's start one byte past the search.
    const std::size_t keepFrom = std::min(begin_, searched);
    if (keepFrom > 0) {
        dropped_ += keepFrom;
        std::memmove(buffer_.data(), buffer_.data() + keepFrom, end_ - keepFrom);
        end_ -= keepFrom;
        begin_ -= keepFrom;
    }
    maskBase_ = searched - keepFrom;
    nextMask_ = searchedBlocks_ = 0;
    mask_ = 0;
    if (end_ + kPad == buffer_.size())
        buffer_.resize((buffer_.size() - kPad) * 2 + kPad);  // a line longer than the buffer
    const std::size_t from = end_;
    for (;;) {
        errno = 0;
        const ssize_t n = ::read(file_.fd(), buffer_.data() + end_, buffer_.size() - kPad - end_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError(file_.path(), "ファイルを読めません");
        if (n == 0) {
            eof_ = true;
            break;
        }
        // A Ctrl-Z among the new bytes is found as they are searched or passed over.
        end_ += static_cast<std::size_t>(n);
        if (lfMayFollow && buffer_[from] == '\n') ++begin_;  // never a line end
        break;
    }
    buffer_[end_] = '\0';
}

}  // namespace mirview
