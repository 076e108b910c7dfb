#include "core/capture/LineEnds.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace mirview {

namespace {

constexpr char kCr = '\r';

#if defined(__x86_64__)
// Every x86-64 processor has SSE2.
std::uint64_t quarterMask(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(kCr)))));
}

std::uint64_t blockMask(const char* p) {
    return quarterMask(p) | quarterMask(p + 16) << 16 | quarterMask(p + 32) << 32 | quarterMask(p + 48) << 48;
}

void findWithSse2(const char* bytes, std::size_t blocks, std::uint64_t* masks) {
    for (std::size_t k = 0; k < blocks; ++k) masks[k] = blockMask(bytes + 64 * k);
}

[[gnu::target("avx2")]] std::uint64_t halfMaskAvx2(const char* p) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kCr)))));
}

[[gnu::target("avx2")]] void findWithAvx2(const char* bytes, std::size_t blocks, std::uint64_t* masks) {
    for (std::size_t k = 0; k < blocks; ++k)
        masks[k] = halfMaskAvx2(bytes + 64 * k) | halfMaskAvx2(bytes + 64 * k + 32) << 32;
}

bool hasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#else
std::uint64_t blockMask(const char* p) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
        if (p[i] == kCr) mask |= std::uint64_t{1} << i;
    }
    return mask;
}

void findByteByByte(const char* bytes, std::size_t blocks, std::uint64_t* masks) {
    for (std::size_t k = 0; k < blocks; ++k) masks[k] = blockMask(bytes + 64 * k);
}
#endif

}  // namespace

std::vector<LineEndSearch> lineEndSearches() {
#if defined(__x86_64__)
    if (hasAvx2()) return {findWithAvx2, findWithSse2};
    return {findWithSse2};
#else
    return {findByteByByte};
#endif
}

void findLineEnds(const char* bytes, std::size_t blocks, std::uint64_t* masks) {
    // Chosen once, on the first piece of the first reading: the widest there is.
    static const LineEndSearch search = lineEndSearches().front();
    search(bytes, blocks, masks);
}

std::uint64_t lineEndsOfTail(const char* bytes, std::size_t held) {
    char tail[64] = {};
    std::memcpy(tail, bytes, held);
    const std::uint64_t all = blockMask(tail);
    return held >= 64 ? all : all & ((std::uint64_t{1} << held) - 1);
}

}  // namespace mirview
