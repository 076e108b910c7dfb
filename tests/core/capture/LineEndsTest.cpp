#include "core/capture/LineEnds.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace mirview;

namespace {

// What one block holds, one byte at a time, straight from the meaning of the marks.
struct Expected {
    std::uint64_t lineEnds = 0;
    std::uint64_t dashStarts = 0;
    std::uint32_t endBytes = 0;
};

Expected byteByByte(const char* bytes, std::size_t held, bool crBefore) {
    Expected marks;
    for (std::size_t i = 0; i < held; ++i) {
        const bool afterCr = i > 0 ? bytes[i - 1] == '\r' : crBefore;
        if (bytes[i] == '\r') {
            marks.lineEnds |= std::uint64_t{1} << i;
            ++marks.endBytes;
        }
        if (bytes[i] == '\n' && afterCr) ++marks.endBytes;
        const bool oneAfterCr = i >= 1 && bytes[i - 1] == '\r';
        const bool twoAfterCr = i >= 2 && bytes[i - 2] == '\r';
        if (bytes[i] == '-' && (oneAfterCr || twoAfterCr)) marks.dashStarts |= std::uint64_t{1} << i;
    }
    return marks;
}

// Block `k` of `marks` against what it should hold; the counts of block k + 1 say what it
// added.
void expectSame(const BlockMarks* marks, std::size_t k, const Expected& expected) {
    EXPECT_EQ(marks[k].lineEnds, expected.lineEnds);
    EXPECT_EQ(marks[k].dashStarts, expected.dashStarts);
    EXPECT_EQ(marks[k + 1].endBytesBefore - marks[k].endBytesBefore, expected.endBytes);
    EXPECT_EQ(marks[k + 1].dashBlocksBefore - marks[k].dashBlocksBefore, expected.dashStarts != 0 ? 1u : 0u);
}

}  // namespace

TEST(LineEnds, EverySearchMarksEveryBlockAndAShortTailAsByteByByte) {
    // CR, LF and "-" bytes at random among bytes of every value, CR LF across the edges of
    // blocks, and blocks of nothing but CRs or LFs.
    constexpr std::size_t kBlocks = 40;
    std::mt19937 random(7);
    const char common[] = {'\r', '\n', '-', 'a'};
    std::string bytes(64 * kBlocks, '\0');
    for (char& b : bytes) {
        b = random() % 2 == 0 ? common[random() % 4] : static_cast<char>(random());
        if (b == '\x1a') b = 'z';
    }
    bytes.replace(64 * 3, 64, std::string(64, '\r'));
    bytes.replace(64 * 4, 64, std::string(64, '\n'));
    bytes.replace(64 * 6 - 1, 3, "\r\n-");
    bytes.replace(64 * 8 - 2, 3, "\r\n-");
    std::vector<LineEndSearch> searches = lineEndSearches();
    searches.push_back(findLineEnds);
    for (std::size_t s = 0; s < searches.size(); ++s) {
        for (bool crBefore : {false, true}) {
            SCOPED_TRACE("search " + std::to_string(s) + (crBefore ? ", a CR before" : ""));
            // Counting on from what the first block's counts say.
            std::vector<BlockMarks> marks(kBlocks);
            marks[0].endBytesBefore = 1000;
            marks[0].dashBlocksBefore = 7;
            EXPECT_FALSE(searches[s](bytes.data() + 64, kBlocks - 1, crBefore, marks.data()));
            for (std::size_t k = 1; k < kBlocks; ++k) {
                SCOPED_TRACE("block " + std::to_string(k));
                const bool before = k == 1 ? crBefore : bytes[64 * k - 1] == '\r';
                expectSame(marks.data(), k - 1, byteByByte(bytes.data() + 64 * k, 64, before));
            }
            EXPECT_EQ(marks[0].endBytesBefore, 1000u);
            EXPECT_EQ(marks[0].dashBlocksBefore, 7u);
        }
    }
    for (std::size_t held : {1, 5, 63, 64}) {
        SCOPED_TRACE(held);
        BlockMarks marks[2];
        marks[0].endBytesBefore = 5;
        lineEndsOfTail(bytes.data() + 64 * 5, held, true, marks);
        expectSame(marks, 0, byteByByte(bytes.data() + 64 * 5, held, true));
    }
}

TEST(LineEnds, EverySearchSeesACtrlZAnywhere) {
    std::vector<LineEndSearch> searches = lineEndSearches();
    for (std::size_t s = 0; s < searches.size(); ++s) {
        for (std::size_t at : {0, 17, 31, 32, 63, 64, 100, 191}) {
            std::string bytes(64 * 3, 'x');
            bytes[at] = '\x1a';
            BlockMarks marks[4];
            EXPECT_TRUE(searches[s](bytes.data(), 3, false, marks)) << "search " << s << ", at " << at;
        }
    }
}
