#include "core/capture/LineEnds.h"

#include <bit>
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

// Puts together the marks of one block after another from the masks of their CR, LF and "-"
// bytes. Inlined into each search, so that it is compiled for that search's processor.
class MarksWriter {
public:
    MarksWriter(BlockMarks* marks, bool crBefore)
        : marks_(marks), carry_(crBefore), endBytes_(marks->endBytesBefore), dashBlocks_(marks->dashBlocksBefore) {}

    [[gnu::always_inline]] void put(std::uint64_t crs, std::uint64_t lfs, std::uint64_t dashes) {
        const std::uint64_t dashStarts = dashes & (crs << 1 | crs << 2);
        *marks_++ = {crs, dashStarts, endBytes_, dashBlocks_};
        endBytes_ += static_cast<std::uint32_t>(std::popcount(crs | (lfs & (crs << 1 | carry_))));
        dashBlocks_ += dashStarts != 0;
        carry_ = crs >> 63;
    }

    // The counts after the last block.
    void finish() { *marks_ = {0, 0, endBytes_, dashBlocks_}; }

private:
    BlockMarks* marks_;
    std::uint64_t carry_;  // 1 when the byte before the next block is a CR
    std::uint32_t endBytes_;
    std::uint32_t dashBlocks_;
};

#if defined(__x86_64__)
// Every x86-64 processor has SSE2.
std::uint64_t quarterMask(__m128i bytes, char c) {
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)))));
}

bool findWithSse2(const char* bytes, std::size_t blocks, bool crBefore, BlockMarks* marks) {
    std::uint64_t ctrlZ = 0;
    MarksWriter writer(marks, crBefore);
    for (std::size_t k = 0; k < blocks; ++k) {
        std::uint64_t crs = 0;
        std::uint64_t lfs = 0;
        std::uint64_t dashes = 0;
        for (int q = 0; q < 4; ++q) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 64 * k + 16 * q));
            crs |= quarterMask(b, kCr) << (16 * q);
            lfs |= quarterMask(b, kLf) << (16 * q);
            dashes |= quarterMask(b, kDash) << (16 * q);
            ctrlZ |= quarterMask(b, kCtrlZByte);
        }
        writer.put(crs, lfs, dashes);
    }
    writer.finish();
    return ctrlZ != 0;
}

[[gnu::target("avx2")]] std::uint64_t blockMaskAvx2(__m256i low, __m256i high, __m256i c) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, c)))) |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, c)))) << 32;
}

[[gnu::target("avx2,popcnt")]] bool findWithAvx2(const char* bytes, std::size_t blocks, bool crBefore,
                                                 BlockMarks* marks) {
    const __m256i cr = _mm256_set1_epi8(kCr);
    const __m256i lf = _mm256_set1_epi8(kLf);
    const __m256i dash = _mm256_set1_epi8(kDash);
    const __m256i ctrlZ = _mm256_set1_epi8(kCtrlZByte);
    __m256i ctrlZSeen = _mm256_setzero_si256();
    MarksWriter writer(marks, crBefore);
    for (std::size_t k = 0; k < blocks; ++k) {
        const char* p = bytes + 64 * k;
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        ctrlZSeen =
            _mm256_or_si256(ctrlZSeen, _mm256_or_si256(_mm256_cmpeq_epi8(low, ctrlZ), _mm256_cmpeq_epi8(high, ctrlZ)));
        writer.put(blockMaskAvx2(low, high, cr), blockMaskAvx2(low, high, lf), blockMaskAvx2(low, high, dash));
    }
    writer.finish();
    return _mm256_testz_si256(ctrlZSeen, ctrlZSeen) == 0;
}

bool hasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
#endif

// Byte by byte: for a text's short tail, and where there are no vectors.
bool findByteByByte(const char* bytes, std::size_t blocks, bool crBefore, BlockMarks* marks) {
    bool ctrlZ = false;
    MarksWriter writer(marks, crBefore);
    for (std::size_t k = 0; k < blocks; ++k) {
        std::uint64_t crs = 0;
        std::uint64_t lfs = 0;
        std::uint64_t dashes = 0;
        for (int i = 0; i < 64; ++i) {
            const char c = bytes[64 * k + i];
            crs |= std::uint64_t{c == kCr} << i;
            lfs |= std::uint64_t{c == kLf} << i;
            dashes |= std::uint64_t{c == kDash} << i;
            ctrlZ |= c == kCtrlZByte;
        }
        writer.put(crs, lfs, dashes);
    }
    writer.finish();
    return ctrlZ;
}

}  // namespace

std::vector<LineEndSearch> lineEndSearches() {
#if defined(__x86_64__)
    if (hasAvx2()) return {findWithAvx2, findWithSse2, findByteByByte};
    return {findWithSse2, findByteByByte};
#else
    return {findByteByByte};
#endif
}

bool findLineEnds(const char* bytes, std::size_t blocks, bool crBefore, BlockMarks* marks) {
    // Chosen once, on the first piece of the first reading: the widest there is.
    static const LineEndSearch search = lineEndSearches().front();
    return search(bytes, blocks, crBefore, marks);
}

void lineEndsOfTail(const char* bytes, std::size_t held, bool crBefore, BlockMarks* marks) {
    char tail[64] = {};
    std::memcpy(tail, bytes, held < 64 ? held : 64);
    findByteByByte(tail, 1, crBefore, marks);
}

}  // namespace mirview
