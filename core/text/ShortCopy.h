#pragma once
// Copies of a few bytes without a call: a reading copies several short fields of every article
// (a room token, a callsign, a title, a node text), where calling memcpy costs more than the copy.

#include <cstddef>
#include <cstring>

namespace mirview {

// Copies `n` bytes from `from` to `to`, which do not overlap, in moves of a constant size (the
// last one overlapping the one before), reading and writing only those bytes.
[[gnu::always_inline]] inline void copyShort(char* to, const char* from, std::size_t n) {
    if (n > 64) {
        std::memcpy(to, from, n);
    } else if (n >= 16) {
        for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

}  // namespace mirview
