#pragma once
// Where the lines of a capture end, found with the widest vector instructions the processor
// has: the CR bytes of blocks of 64, for taking lines one by one, and a pass over many lines
// of a body at once, which counts the bytes of their line ends and stops where a line may be a
// terminator.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirview {

// Bit i of masks[k] is set when byte 64 * k + i at `bytes` is a CR, for `blocks` whole blocks
// of 64 bytes. True when a Ctrl-Z is among the bytes.
bool findLineEnds(const char* bytes, std::size_t blocks, std::uint64_t* masks);

// The same for one block of `held` bytes (at most 64); the bits past them are clear.
std::uint64_t lineEndsOfTail(const char* bytes, std::size_t held);

// The bytes a pass over lines went through and how many of them are line ends.
struct LinesPassed {
    std::size_t bytes = 0;
    // Its CRs, and the LFs right after them (one right after the last byte counts too).
    std::size_t endBytes = 0;
};

inline constexpr std::size_t kPassPiece = 32;

// Goes through the first `length` bytes at `bytes` in pieces of kPassPiece, up to the first CR
// with a "-" one or two bytes after it (a line that starts there may be a terminator; some that
// do not are stopped at too), which it takes in, or up to the first Ctrl-Z (which may end the
// text), which it does not; else up to the last whole piece. Reads up to kPassPiece + 2 bytes
// past `length`.
LinesPassed passLines(const char* bytes, std::size_t length);

// Every way of doing findLineEnds and passLines this processor can run, the ones taken first:
// each must find the same.
using LineEndSearch = bool (*)(const char* bytes, std::size_t blocks, std::uint64_t* masks);
std::vector<LineEndSearch> lineEndSearches();
using LinePass = LinesPassed (*)(const char* bytes, std::size_t length);
std::vector<LinePass> linePasses();

}  // namespace mirview
