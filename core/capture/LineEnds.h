#pragma once
// Where the lines of a capture end: its CR bytes, found 64 bytes at a time with the widest
// vector instructions the processor has.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirview {

// Bit i of masks[k] is set when byte 64 * k + i at `bytes` is a CR, for `blocks` whole blocks
// of 64 bytes.
void findLineEnds(const char* bytes, std::size_t blocks, std::uint64_t* masks);

// The same for one block of `held` bytes (at most 64); the bits past them are clear.
std::uint64_t lineEndsOfTail(const char* bytes, std::size_t held);

// Every way of doing findLineEnds this processor can run, the one findLineEnds takes among
// them: each must find the same.
using LineEndSearch = void (*)(const char* bytes, std::size_t blocks, std::uint64_t* masks);
std::vector<LineEndSearch> lineEndSearches();

}  // namespace mirview
