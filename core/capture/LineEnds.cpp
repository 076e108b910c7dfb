/*
 * Scans capture bytes for line ends in bulk, in two ways. findLineEnds gives a 64-bit mask of the
 * CRs in each 64-byte block and tells whether a Ctrl-Z occurs, while passLines runs over whole
 * pieces, counting line-end bytes, until a dash may open the next line or a Ctrl-Z comes. Both
 * exist byte by byte, with SSE2 and with AVX2, and these variants must agree to the byte, since
 * the processor decides which one runs. A pass looks two bytes ahead, so two bytes beyond its last
 * whole piece must be readable.
 */
#include "core/capture/LineEnds.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace mirview {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kDash = '-';
constexpr char kCtrlZByte = '\x1a';

// The counts of a pass are kept in bytes, which each piece raises by at most two (by four where
// a piece is two vectors): they are summed before they can reach 256.
constexpr std::size_t kPiecesPerSum = 127;
// 127 pieces of two make 254 and 63 of four make 252. One piece more could reach 256, which a byte
// holds as 0, and the count would be lost.
constexpr std::size_t kDoublePiecesPerSum = 63;

// Byte by byte: for a short tail, where there are no vectors, and the measure of the others.
bool findByteByByte(const char* bytes, std::size_t blocks, std::uint64_t* masks) {
    // A Ctrl-Z does not end the search: every mask is still filled, and the caller learns only
    // that there is one somewhere in the blocks.
    bool ctrlZ = false;
    for (std::size_t k = 0; k < blocks; ++k) {
        std::uint64_t mask = 0;
        for (int i = 0; i < 64; ++i) {
            // Byte i of a block is bit i, lowest first, so a block beginning "ab\r" with no other
            // CR gives the mask 4. The value is widened before the shift because i goes up to 63.
            mask |= std::uint64_t{bytes[64 * k + i] == kCr} << i;
            ctrlZ |= bytes[64 * k + i] == kCtrlZByte;
        }
        masks[k] = mask;
    }
    return ctrlZ;
}

LinesPassed passByteByByte(const char* bytes, std::size_t length) {
    LinesPassed passed;
    // Rounded down to whole pieces, as the vector variants do; the caller has to deal with the
    // rest.
    const std::size_t whole = length / kPassPiece * kPassPiece;
    for (std::size_t i = 0; i < whole; ++i) {
        if (bytes[i] == kCtrlZByte) break;
        // Set after the Ctrl-Z test, so a Ctrl-Z is not among the bytes passed, while a CR that
        // stops the pass is.
        passed.bytes = i + 1;
        if (bytes[i] != kCr) continue;
        // The LF is counted with its CR even when it lies just beyond the last piece; an LF
        // without a CR before it counts nothing.
        passed.endBytes += 1 + (bytes[i + 1] == kLf);
        // Catches "\r-" and "\r\n-". The byte between is not tested, so "\rx-" stops the pass as
        // well.
        if (bytes[i + 1] == kDash || bytes[i + 2] == kDash) return passed;
    }
    return passed;
}

// Where a pass stops inside a piece: `stops` has a bit for each CR with a "-" after it and each
// Ctrl-Z, `crs` and `crLfs` one for each CR and each CR with an LF after it. The piece's bytes
// up to the first stop are taken in, a CR there with them.
[[gnu::always_inline]] inline void stopInPiece(std::uint32_t stops, std::uint32_t crs, std::uint32_t crLfs,
                                               std::size_t start, LinesPassed& passed) {
    // `stops` must not be zero: __builtin_ctz has no defined result for it. Both callers test
    // first.
    const unsigned first = static_cast<unsigned>(__builtin_ctz(stops));
    // For a stop at bit 3 this is 16 - 1 = 15, bits 0 to 3. At bit 31 the shift gives 2^32, which
    // is why it is done in 64 bits.
    const std::uint64_t through = (std::uint64_t{2} << first) - 1;  // the bits up to the stop
    const std::uint32_t before = static_cast<std::uint32_t>((crs >> first & 1) != 0 ? through : through >> 1);
    // With start 64 and the stop at bit 5, a CR gives 70 bytes passed and a Ctrl-Z 69.
    passed.bytes = start + first + (crs >> first & 1);
    // Each CR adds one, and one more if an LF follows. Earlier pieces are not included; the caller
    // adds their sum.
    passed.endBytes += static_cast<std::size_t>(__builtin_popcount(crs & before) + __builtin_popcount(crLfs & before));
}

#if defined(__x86_64__)
// Every x86-64 processor has SSE2.
bool findWithSse2(const char* bytes, std::size_t blocks, std::uint64_t* masks) {
    __m128i ctrlZ = _mm_setzero_si128();
    for (std::size_t k = 0; k < blocks; ++k) {
        std::uint64_t mask = 0;
        for (std::size_t q = 0; q < 4; ++q) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 64 * k + 16 * q));
            // Each vector yields 16 bits, and the shift by 16 * q puts them in their quarter of
            // the mask.
            mask |= static_cast<std::uint64_t>(
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(kCr)))))
                    << (16 * q);
            ctrlZ = _mm_or_si128(ctrlZ, _mm_cmpeq_epi8(b, _mm_set1_epi8(kCtrlZByte)));
        }
        masks[k] = mask;
    }
    return _mm_movemask_epi8(ctrlZ) != 0;
}

std::size_t sumOfBytes(__m128i counts) {
    // The sum of differences from zero is the plain sum of each eight bytes, left in two 64-bit
    // halves that are then added.
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}

LinesPassed passWithSse2(const char* bytes, std::size_t length) {
    const __m128i cr = _mm_set1_epi8(kCr);
    const __m128i lf = _mm_set1_epi8(kLf);
    const __m128i dash = _mm_set1_epi8(kDash);
    const __m128i ctrlZ = _mm_set1_epi8(kCtrlZByte);
    const std::size_t pieces = length / kPassPiece;
    LinesPassed passed;
    std::size_t piece = 0;
    while (piece < pieces) {
        const std::size_t stop = std::min(pieces, piece + kDoublePiecesPerSum);
        __m128i counts = _mm_setzero_si128();
        for (; piece < stop; ++piece) {
            std::uint32_t stops = 0;
            std::uint32_t crBits = 0;
            std::uint32_t crLfBits = 0;
            __m128i pieceCounts = _mm_setzero_si128();
            for (unsigned half = 0; half < kPassPiece; half += 16) {
                const char* p = bytes + kPassPiece * piece + half;
                const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                // Loading one and two bytes further on puts each byte's followers in its own lane,
                // so a CR at the end of a vector or piece is judged like any other.
                const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
                const __m128i afterNext = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
                const __m128i crs = _mm_cmpeq_epi8(here, cr);
                const __m128i crLfs = _mm_and_si128(crs, _mm_cmpeq_epi8(next, lf));
                const __m128i dashAfter =
                    _mm_and_si128(crs, _mm_or_si128(_mm_cmpeq_epi8(next, dash), _mm_cmpeq_epi8(afterNext, dash)));
                const __m128i halfStops = _mm_or_si128(dashAfter, _mm_cmpeq_epi8(here, ctrlZ));
                stops |= static_cast<std::uint32_t>(_mm_movemask_epi8(halfStops)) << half;
                crBits |= static_cast<std::uint32_t>(_mm_movemask_epi8(crs)) << half;
                crLfBits |= static_cast<std::uint32_t>(_mm_movemask_epi8(crLfs)) << half;
                // A match is 0xFF, which is -1 as a byte, so subtracting it adds one. A lane with
                // CR and LF gains two in each half, four in a piece.
                pieceCounts = _mm_sub_epi8(_mm_sub_epi8(pieceCounts, crs), crLfs);
            }
            // This piece's own counts are left out of the sum, for they include line ends after
            // the stop; stopInPiece counts from the bits instead.
            if (stops != 0) {
                passed.endBytes += sumOfBytes(counts);
                stopInPiece(stops, crBits, crLfBits, kPassPiece * piece, passed);
                return passed;
            }
            counts = _mm_add_epi8(counts, pieceCounts);
        }
        passed.endBytes += sumOfBytes(counts);
    }
    passed.bytes = kPassPiece * pieces;
    return passed;
}

// Compiled for AVX2 whatever the rest of the build targets, so it may be called only where
// hasAvx2() is true; elsewhere the processor would meet an unknown instruction.
[[gnu::target("avx2")]] bool findWithAvx2(const char* bytes, std::size_t blocks, std::uint64_t* masks) {
    const __m256i cr = _mm256_set1_epi8(kCr);
    const __m256i ctrlZ = _mm256_set1_epi8(kCtrlZByte);
    __m256i ctrlZSeen = _mm256_setzero_si256();
    for (std::size_t k = 0; k < blocks; ++k) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 64 * k));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 64 * k + 32));
        // The move mask is a signed int. Without the step through unsigned, a CR in byte 31 would
        // spread its sign over the upper 32 bits.
        masks[k] = static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, cr)))) |
                   static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, cr))))
                       << 32;
        ctrlZSeen =
            _mm256_or_si256(ctrlZSeen, _mm256_or_si256(_mm256_cmpeq_epi8(low, ctrlZ), _mm256_cmpeq_epi8(high, ctrlZ)));
    }
    // testz gives 1 when no bit is set, so 0 here means a Ctrl-Z was seen.
    return _mm256_testz_si256(ctrlZSeen, ctrlZSeen) == 0;
}

[[gnu::target("avx2")]] std::size_t sumOfBytesAvx2(__m256i counts) {
    const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    const __m128i both = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<std::size_t>(_mm_cvtsi128_si64(both) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(both, both)));
}

// A piece is one vector: its CRs, the LFs and dashes one byte on, and the dashes two bytes on,
// compared at once.
[[gnu::target("avx2,popcnt")]] LinesPassed passWithAvx2(const char* bytes, std::size_t length) {
    const __m256i cr = _mm256_set1_epi8(kCr);
    const __m256i lf = _mm256_set1_epi8(kLf);
    const __m256i dash = _mm256_set1_epi8(kDash);
    const __m256i ctrlZ = _mm256_set1_epi8(kCtrlZByte);
    const std::size_t pieces = length / kPassPiece;
    LinesPassed passed;
    std::size_t piece = 0;
    while (piece < pieces) {
        const std::size_t stop = std::min(pieces, piece + kPiecesPerSum);
        __m256i counts = _mm256_setzero_si256();
        for (; piece < stop; ++piece) {
            const char* p = bytes + kPassPiece * piece;
            const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
            const __m256i afterNext = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
            const __m256i crs = _mm256_cmpeq_epi8(here, cr);
            const __m256i crLfs = _mm256_and_si256(crs, _mm256_cmpeq_epi8(next, lf));
            const __m256i dashAfter = _mm256_and_si256(
                crs, _mm256_or_si256(_mm256_cmpeq_epi8(next, dash), _mm256_cmpeq_epi8(afterNext, dash)));
            // Within the loop body this vector hides the piece bound of the same name; the loop's
            // condition still reads the bound.
            const __m256i stop = _mm256_or_si256(dashAfter, _mm256_cmpeq_epi8(here, ctrlZ));
            if (!_mm256_testz_si256(stop, stop)) {
                passed.endBytes += sumOfBytesAvx2(counts);
                stopInPiece(static_cast<std::uint32_t>(_mm256_movemask_epi8(stop)),
                            static_cast<std::uint32_t>(_mm256_movemask_epi8(crs)),
                            static_cast<std::uint32_t>(_mm256_movemask_epi8(crLfs)), kPassPiece * piece, passed);
                return passed;
            }
            // Comes after the stop test, so on a stop `counts` holds complete pieces only.
            counts = _mm256_sub_epi8(_mm256_sub_epi8(counts, crs), crLfs);
        }
        passed.endBytes += sumOfBytesAvx2(counts);
    }
    passed.bytes = kPassPiece * pieces;
    return passed;
}

// popcnt is asked for as well because passWithAvx2 is compiled to use it.
bool hasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
#endif

}  // namespace

// Widest first, since findLineEnds takes the front. The list holds only what this processor can
// run, so any entry may be called.
std::vector<LineEndSearch> lineEndSearches() {
#if defined(__x86_64__)
    if (hasAvx2()) return {findWithAvx2, findWithSse2, findByteByByte};
    return {findWithSse2, findByteByByte};
#else
    return {findByteByByte};
#endif
}

std::vector<LinePass> linePasses() {
#if defined(__x86_64__)
    if (hasAvx2()) return {passWithAvx2, passWithSse2, passByteByByte};
    return {passWithSse2, passByteByByte};
#else
    return {passByteByByte};
#endif
}

bool findLineEnds(const char* bytes, std::size_t blocks, std::uint64_t* masks) {
    // Chosen once, on the first piece of the first reading: the widest there is.
    static const LineEndSearch search = lineEndSearches().front();
    return search(bytes, blocks, masks);
}

LinesPassed passLines(const char* bytes, std::size_t length) {
    // Initialised on the first call, which C++ makes safe between threads; later calls only go
    // through the pointer.
    static const LinePass pass = linePasses().front();
    return pass(bytes, length);
}

// The search reads a full 64 bytes, so the tail is copied into a zero-filled block, and the zeros
// match no CR. Three held bytes "a\r\n" give the mask 2, none held gives 0, and bytes past the
// 64th are ignored. Whether a Ctrl-Z was met is not passed on.
std::uint64_t lineEndsOfTail(const char* bytes, std::size_t held) {
    char tail[64] = {};
    std::memcpy(tail, bytes, std::min<std::size_t>(held, 64));
    std::uint64_t mask = 0;
    findByteByByte(tail, 1, &mask);
    return mask;
}

}  // namespace mirview
