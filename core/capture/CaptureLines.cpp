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

}  // namespace

BodyEnd FileLines::measureBody(long long declared) {
    long long running = 0;
    for (;;) {
        const char* const data = buffer_.data();
        const BlockMarks* const marks = marks_.data();
        std::size_t begin = begin_;
        std::size_t blockStart = blockStart_;
        std::uint64_t mask = mask_;
        std::size_t nextMask = nextMask_;
        const std::size_t maskBase = maskBase_;
        const std::size_t wholeBlocks = wholeBlocks_;
        for (;;) {
            // Line by line: the rest of a block.
            while (mask != 0) {
                const std::size_t at = blockStart + static_cast<std::size_t>(__builtin_ctzll(mask));
                mask &= mask - 1;
                const std::size_t length = at - begin;
                running += static_cast<long long>(length);
                const bool terminator = startsTerminator(data + begin);
                begin = at + 1;
                begin += data[begin] == '\n';
                if (terminator | (running > declared)) {
                    begin_ = begin;
                    blockStart_ = blockStart;
                    mask_ = mask;
                    nextMask_ = nextMask;
                    return terminator ? BodyEnd::Terminator : BodyEnd::Overrun;
                }
            }
            // Whole blocks at once while none of their lines can end the walk.
            if (nextMask == wholeBlocks) break;
            {
                blockStart = maskBase + 64 * nextMask;
                // The lines that end in the blocks from here on start at `begin` and after their
                // CRs; what they add to the running size is less than the bytes from `begin` to
                // the end of the block they end in. So the run may take in every block that ends
                // within the room left.
                const long long room = declared - running - static_cast<long long>(blockStart + 64 - begin);
                if (room < 0 || startsTerminator(data + begin)) {
                    mask = marks[nextMask++].lineEnds;
                    continue;
                }
                const std::size_t runEnd = std::min(wholeBlocks, nextMask + 1 + static_cast<std::size_t>(room / 64));
                std::size_t lastBlock = runEnd;
                while (lastBlock != nextMask && marks[lastBlock - 1].lineEnds == 0) --lastBlock;
                if (lastBlock == nextMask) {  // a line runs on through every block of the run
                    nextMask = runEnd;
                    continue;
                }
                --lastBlock;
                const std::uint64_t lastEnds = marks[lastBlock].lineEnds;
                const int lastBit = 63 - __builtin_clzll(lastEnds);
                // A line that starts after the run's last CR is the next one to look at.
                const std::uint64_t lastDashes = marks[lastBlock].dashStarts & (~std::uint64_t{0} >> (63 - lastBit));
                const bool dashes = marks[lastBlock].dashBlocksBefore != marks[nextMask].dashBlocksBefore;
                const long long endBytes = marks[lastBlock + 1].endBytesBefore - marks[nextMask].endBytesBefore;
                if (dashes | (lastDashes != 0)) {  // a line in the run may be a terminator
                    mask = marks[nextMask++].lineEnds;
                    continue;
                }
                const std::size_t lastStart = maskBase + 64 * lastBlock;
                const std::size_t last = lastStart + static_cast<std::size_t>(lastBit);
                std::size_t next = last + 1;
                next += data[next] == '\n';
                // The bytes passed over less those of line ends: the run's blocks count them, but
                // for the LF of a CR LF before `begin` (at the run's first byte) and after the
                // run's last byte.
                running += static_cast<long long>(next - begin) - endBytes +
                           static_cast<long long>(begin > blockStart) - static_cast<long long>(next > lastStart + 64);
                begin = next;
                blockStart = lastStart;
                nextMask = lastBlock + 1;
            }
        }
        begin_ = begin;
        blockStart_ = blockStart;
        mask_ = 0;
        nextMask_ = nextMask;
        if (eof_) {
            // The last line, without a line end; an empty one is no line.
            const std::string_view last(data + begin_, end_ - begin_);
            begin_ = end_;
            running += static_cast<long long>(last.size());
            if (last.empty()) return BodyEnd::TextEnd;
            if (isTerminator(last)) return BodyEnd::Terminator;
            return running > declared ? BodyEnd::Overrun : BodyEnd::TextEnd;
        }
        fill();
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

void FileLines::fill() {
    const std::size_t scanned = maskBase_ + 64 * nextMask_;
    // The byte before the first one not scanned, which may be dropped below: whether an LF that
    // comes next is part of a line end.
    const bool crBefore = scanned > 0 && buffer_[scanned - 1] == '\r';
    // A line that ended at the last byte held may have its LF in what comes next.
    const bool lfMayFollow = begin_ == end_ && end_ > 0 && buffer_[end_ - 1] == '\r';
    // Keep the unfinished line and the bytes not yet scanned; the LF of a CR LF can put the
    // line's start one byte past the scan.
    const std::size_t keepFrom = std::min(begin_, scanned);
    if (keepFrom > 0) {
        dropped_ += keepFrom;
        std::memmove(buffer_.data(), buffer_.data() + keepFrom, end_ - keepFrom);
        end_ -= keepFrom;
        begin_ -= keepFrom;
    }
    maskBase_ = scanned - keepFrom;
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
        end_ += static_cast<std::size_t>(n);
        if (lfMayFollow && buffer_[from] == '\n') ++begin_;  // never a line end
        break;
    }
    buffer_[end_] = '\0';
    // The line ends of every whole block not yet scanned, and at the end of the text those of
    // its last bytes; a Ctrl-Z among them that ends the text cuts the held bytes there.
    nextMask_ = 0;
    wholeBlocks_ = (end_ - maskBase_) / 64;
    marks_.resize(std::max(marks_.size(), wholeBlocks_ + 2));
    marks_[0].endBytesBefore = 0;
    marks_[0].dashBlocksBefore = 0;
    const bool ctrlZ = findLineEnds(buffer_.data() + maskBase_, wholeBlocks_, crBefore, marks_.data());
    if (ctrlZEndsText_) {
        // The bytes past the whole blocks are searched with the next piece, or now at the end.
        const std::size_t searchFrom = ctrlZ ? maskBase_ : eof_ ? maskBase_ + 64 * wholeBlocks_ : end_;
        if (const void* stop = std::memchr(buffer_.data() + searchFrom, kCtrlZ, end_ - searchFrom)) {
            end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
            buffer_[end_] = '\0';
            eof_ = true;
            wholeBlocks_ = (end_ - maskBase_) / 64;
        }
    }
    const std::size_t tail = maskBase_ + 64 * wholeBlocks_;
    if (eof_ && end_ > tail) {
        const bool crBeforeTail = tail > maskBase_ ? buffer_[tail - 1] == '\r' : crBefore;
        lineEndsOfTail(buffer_.data() + tail, end_ - tail, crBeforeTail, marks_.data() + wholeBlocks_);
        ++wholeBlocks_;
    }
}

}  // namespace mirview
