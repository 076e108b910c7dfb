#pragma once
// The lines of a capture and the walk over an article's body: the part of a reading that runs
// for every byte, and so the part that is tuned.
//
// Why tuned: the reading benchmark (tools/bench/run-bench.sh, README's Measurements) reads a
// capture of 65,535 articles, about 100 MB, with `mirview-read --summary` and holds it against
// `wc -l` on the same file: at most twice as long. wc -l only counts LF bytes; the reader
// has to find the lines, test each one as a header and measure every body. What makes that fit:
// - A reading that keeps no texts measures a body in FileLines::measureBody, which looks at
//   each byte of it once and at each line not at all: every line that ends within the room
//   left before the declared size cannot take the running size past it, so passLines
//   (LineEnds.h) goes through those bytes 32 at a time with vector compares, counting the
//   bytes of line ends (which keeps the running size exact) and stopping at the line end before
//   a line that may start with "-", or at a Ctrl-Z. Only the last lines of a body, and a line
//   that starts with "-", are taken one by one.
// - Lines taken one by one (headers, the lines between articles, the bodies of a reading that
//   keeps texts) have their ends found 64 bytes at a time with vector compares for CR, a few
//   blocks at a time; a line is then one bit of a mask, taken with a count of trailing zeros.
// - Sentinels: the byte after the held ones is a NUL, never an LF, so "an LF after the CR
//   belongs to the line end" needs no bounds test; and the buffer has room past its end, so
//   the five bytes of the terminator test and the pieces of a pass can always be read whole.
// What guards it: tests/core/capture/CaptureLinesTest.cpp (text and file hand out the same
// lines; measureBody ends where walkBody ends, for long bodies of every kind of line at every
// place in a block and across the edge of a piece, declared at the edge of each line),
// tests/core/capture/CaptureReaderTest.cpp (a file, a pipe and the text in memory read alike,
// with line ends, Ctrl-Z and long lines at every place across the edges of the pieces and
// blocks, keeping texts and keeping none; a Ctrl-Z that ends the text and one that does not),
// tests/core/capture/LineEndsTest.cpp (every vector search and pass against a byte-by-byte
// one), tests/fuzz (the corpus replay, and the fuzzer that reads arbitrary bytes both ways) and
// tests/tools/MirviewReadTest.cpp. The benchmark itself is the measure of speed: run it, and
// count the instructions of one reading with callgrind, before and after a change here.
//
// The rules every source keeps: a line ends at CR; an LF right after the CR belongs to that
// line end, a lone LF is an ordinary byte. Ctrl-Z ends the text, unless the source is told that
// it is a byte like any other (CtrlZ). A last line without a line end is a line (an empty one is
// none). A line handed out stays valid until the next call.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/LineEnds.h"
#include "core/text/TextFile.h"

namespace mirview {

inline constexpr char kCtrlZ = '\x1a';

// What a Ctrl-Z means to a reading. A file written under DOS ends at one; in the capture of a
// call it is a byte that came over the radio, and the articles after it are still to be read.
enum class CtrlZ {
    EndsText,
    IsByte,
};

// A body's terminator line starts with five dashes.
inline bool isTerminator(std::string_view line) {
    return line.size() >= 5 && std::memcmp(line.data(), "-----", 5) == 0;
}

// Where the walk over a body stopped. Either way the source is left just after the last line
// the walk took, as next() would have left it.
enum class BodyEnd {
    Terminator,  // at the terminator line, which is counted but never held against the size
    Overrun,     // at the first line that took the running size past the declared one
    TextEnd,     // the text ended inside the body
};

// The body walk of every reading: takes the lines after a header up to the terminator, adding
// each one's byte length to a running size, and stops at the terminator or at the first line
// that takes that size past `declared`. Each line taken is handed to `take(line, terminator)`
// first: the overrunning line too, which the caller then drops with its article.
template <class Source, class Take>
BodyEnd walkBody(Source& lines, long long declared, Take&& take) {
    long long running = 0;
    std::string_view line;
    while (lines.next(line)) {
        running += static_cast<long long>(line.size());
        if (isTerminator(line)) {
            take(line, true);
            return BodyEnd::Terminator;
        }
        take(line, false);
        if (running > declared) return BodyEnd::Overrun;
    }
    return BodyEnd::TextEnd;
}

// The lines of a capture held in memory.
class TextLines {
public:
    explicit TextLines(std::string_view text, CtrlZ ctrlZ = CtrlZ::EndsText)
        : text_(ctrlZ == CtrlZ::EndsText ? text.substr(0, text.find(kCtrlZ)) : text) {}

    std::size_t sizeHint() const { return text_.size(); }

    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        const std::size_t cr = text_.find('\r', pos_);
        if (cr == std::string_view::npos) {
            line = text_.substr(pos_);
            pos_ = text_.size();
            return true;
        }
        line = text_.substr(pos_, cr - pos_);
        pos_ = cr + 1;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return true;
    }

    // walkBody keeping nothing.
    BodyEnd measureBody(long long declared) {
        return walkBody(*this, declared, [](std::string_view, bool) {});
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// A capture file held open for one reading; its name is matched without regard to case.
class OpenFile {
public:
    // Throws FileError when it cannot be opened.
    explicit OpenFile(const std::string& path);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    // The size of a regular file; 0 for anything else (a pipe, a device).
    std::size_t size() const { return size_; }

private:
    std::string path_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

// The lines of a capture file, read in pieces. The line ends are searched a few blocks at a
// time as lines are taken (more at a time while lines are taken one after another), so that a
// body passed over by measureBody is not searched for them at all. A Ctrl-Z ends the text
// where the search or the pass meets it, before any line after it is handed out, unless it is
// a byte like any other. A line longer than the buffer grows it. The file is read, not mapped:
// a log that another program cuts short while it is read must not bring the reader down.
class FileLines {
public:
    explicit FileLines(const OpenFile& file, CtrlZ ctrlZ = CtrlZ::EndsText)
        : file_(file), ctrlZEndsText_(ctrlZ == CtrlZ::EndsText) {
        // A small file gets a small buffer: most captures are a day's log.
        const std::size_t size = file.size() > 0 && file.size() < kPiece ? file.size() + 1 : kPiece;
        buffer_.resize(std::max<std::size_t>(size, 4096) + kPad);
        masks_.resize(kMostBlocks);
    }

    // The file's size, or 0 when that is not known (a pipe).
    std::size_t sizeHint() const { return file_.size(); }

    // Where in the file the next line starts, past the LF of a CR LF whose LF is not read yet.
    // Throws FileError when that byte cannot be read.
    std::uint64_t nextLineOffset() const;
    // Where in the file the source stands: the end of the last line handed out, with its line end.
    std::uint64_t offset() const { return dropped_ + begin_; }
    // The file's bytes [from, from + length) when they are still held, else null.
    const char* heldBytes(std::uint64_t from, std::uint64_t length) const {
        if (from < dropped_ || from + length > dropped_ + end_) return nullptr;
        return buffer_.data() + (from - dropped_);
    }

    // Inlined into the reading loops: it runs for every line of the capture.
    [[gnu::always_inline]] bool next(std::string_view& line) {
        for (;;) {
            if (mask_ != 0) {
                const std::size_t at = blockStart_ + static_cast<std::size_t>(__builtin_ctzll(mask_));
                mask_ &= mask_ - 1;
                line = std::string_view(buffer_.data() + begin_, at - begin_);
                begin_ = at + 1;
                begin_ += buffer_[begin_] == '\n';  // the byte after the held ones is never an LF
                return true;
            }
            if (nextMask_ != searchedBlocks_) {
                blockStart_ = maskBase_ + 64 * nextMask_;
                mask_ = masks_[nextMask_++];
                continue;
            }
            if (!searchMore()) {
                // The last line, without a line end; an empty one is no line.
                line = std::string_view(buffer_.data() + begin_, end_ - begin_);
                begin_ = end_;
                return !line.empty();
            }
        }
    }

    // walkBody keeping nothing, tuned: the same end and the source left at the same place. It
    // passes over the lines of a body many at once while none of them can end the walk (see
    // its definition), and takes the others one by one.
    BodyEnd measureBody(long long declared);

private:
    static constexpr std::size_t kPiece = 1 << 17;  // small enough to stay in the cache while scanned
    // Room past the held bytes: a pass over lines and the terminator test read past them.
    static constexpr std::size_t kPad = kPassPiece + 8;
    static constexpr std::size_t kFirstBlocks = 2;  // searched at once after a body
    static constexpr std::size_t kMostBlocks = 64;  // searched at once while lines are taken one by one

    // The line ends of more blocks into masks_, bringing in more of the file when every byte held
    // was searched; false when the text holds no more. Throws FileError when the file cannot be
    // read.
    bool searchMore();
    // What was searched is forgotten: the search goes on from begin_.
    void searchFromBegin() {
        maskBase_ = begin_;
        nextMask_ = searchedBlocks_ = 0;
        mask_ = 0;
        blocksAtOnce_ = kFirstBlocks;
    }
    // Brings in more of the file behind the unfinished line and the bytes not searched yet; sets
    // eof_ at the file's end. Called once every line end found was handed out. Throws FileError
    // when the file cannot be read.
    void fill();

    const OpenFile& file_;
    bool ctrlZEndsText_;
    Bytes buffer_;               // the held bytes, then one that is never an LF, then spare room
    std::uint64_t dropped_ = 0;  // the file's bytes before buffer_[0]
    std::size_t begin_ = 0;      // start of the line not yet handed out
    std::size_t end_ = 0;        // bytes held
    bool eof_ = false;
    // The line ends found: mask_ holds those not handed out of the block at blockStart_, masks_
    // those of the blocks searched from maskBase_ on; the last of them may be short at the end
    // of the text.
    std::size_t blockStart_ = 0;
    std::uint64_t mask_ = 0;
    std::vector<std::uint64_t> masks_;
    std::size_t maskBase_ = 0;
    std::size_t nextMask_ = 0;  // the next block to hand out
    std::size_t searchedBlocks_ = 0;
    std::size_t blocksAtOnce_ = kFirstBlocks;
};

}  // namespace mirview
