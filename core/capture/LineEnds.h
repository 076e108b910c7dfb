#pragma once
// Where the lines of a capture end, found 64 bytes at a time with the widest vector
// instructions the processor has: its CR bytes, and what a body walk needs to pass over a whole
// block of lines at once (how many bytes of it are line ends, where a terminator line may
// start), with the look for a Ctrl-Z in the same pass.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirview {

// One block of 64 bytes; bit i stands for the block's byte i.
struct BlockMarks {
    std::uint64_t lineEnds = 0;  // its CR bytes
    // A "-" one or two bytes after a CR of the block: a line that starts there may be a
    // terminator. Every line that starts in the block after one of its CRs and begins with "-"
    // is marked (and some that do not).
    std::uint64_t dashStarts = 0;
    // Counts over the blocks before this one: bytes of line ends (each CR, and each LF right
    // after a CR, also one after the byte before the blocks), and blocks with a dash start. What
    // lies between two blocks is the difference of their counts, however many blocks apart.
    std::uint32_t endBytesBefore = 0;
    std::uint32_t dashBlocksBefore = 0;
};

// The marks of `blocks` whole blocks of 64 bytes at `bytes`: the masks of marks[0, blocks) and
// the counts of marks[1, blocks], counting on from those of marks[0] (the totals so end up in
// marks[blocks]). `crBefore`: the byte before them is a CR. True when a Ctrl-Z is among the
// bytes.
bool findLineEnds(const char* bytes, std::size_t blocks, bool crBefore, BlockMarks* marks);

// The same for one block of `held` bytes (at most 64) at the end of a text: marks[0] and the
// counts of marks[1]. The bits past the bytes are clear.
void lineEndsOfTail(const char* bytes, std::size_t held, bool crBefore, BlockMarks* marks);

// Every way of doing findLineEnds this processor can run, the one findLineEnds takes among
// them: each must find the same.
using LineEndSearch = bool (*)(const char* bytes, std::size_t blocks, bool crBefore, BlockMarks* marks);
std::vector<LineEndSearch> lineEndSearches();

}  // namespace mirview
