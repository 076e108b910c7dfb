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

BodyEnd FileLines::measureBody(long long declared) {
    long long running = 0;
    for (;;) {
        const char* const data = buffer_.data();
        const std::uint64_t* const masks = masks_.data();
        std::size_t begin = begin_;
        std::size_t blockStart = blockStart_;
        std::uint64_t mask = mask_;
        std::size_t nextMask = nextMask_;
        const std::size_t maskBase = maskBase_;
        const std::size_t wholeBlocks = wholeBlocks_;
        for (;;) {
            while (mask != 0) {
                const std::size_t at = blockStart + static_cast<std::size_t>(__builtin_ctzll(mask));
                mask &= mask - 1;
                const std::size_t length = at - begin;
                running += static_cast<long long>(length);
                // Five bytes from the line's start are always there to read (the buffer has
                // room past its last byte), and a line shorter than five ends in a CR within
                // them, which is no "-".
                std::uint32_t head;
                std::memcpy(&head, data + begin, 4);
                const bool terminator = (head == 0x2d2d2d2du) & (data[begin + 4] == '-');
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
            if (nextMask == wholeBlocks) break;
            blockStart = maskBase + 64 * nextMask;
            mask = masks[nextMask++];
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
        if (ctrlZEndsText_) {
            if (const void* stop = std::memchr(buffer_.data() + from, kCtrlZ, end_ - from)) {
                end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
                eof_ = true;
            }
        }
        if (lfMayFollow && end_ > from && buffer_[from] == '\n') ++begin_;  // never a line end
        break;
    }
    buffer_[end_] = '\0';
    // The line ends of every whole block not yet scanned, and at the end of the text those of
    // its last bytes.
    nextMask_ = 0;
    wholeBlocks_ = (end_ - maskBase_) / 64;
    masks_.resize(std::max(masks_.size(), wholeBlocks_ + 1));
    findLineEnds(buffer_.data() + maskBase_, wholeBlocks_, masks_.data());
    const std::size_t rest = end_ - maskBase_ - 64 * wholeBlocks_;
    if (eof_ && rest > 0) {
        masks_[wholeBlocks_] = lineEndsOfTail(buffer_.data() + maskBase_ + 64 * wholeBlocks_, rest);
        ++wholeBlocks_;
    }
}

}  // namespace mirview
