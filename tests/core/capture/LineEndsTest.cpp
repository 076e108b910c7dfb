#include "core/capture/LineEnds.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace mirview;

namespace {

std::uint64_t byteByByte(const char* bytes, std::size_t held) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < held; ++i) {
        if (bytes[i] == '\r') mask |= std::uint64_t{1} << i;
    }
    return mask;
}

// What a pass should give, straight from its meaning.
LinesPassed passOneByOne(const std::string& bytes, std::size_t length) {
    LinesPassed passed;
    for (std::size_t i = 0; i < length / kPassPiece * kPassPiece; ++i) {
        if (bytes[i] == '\x1a') return passed;
        passed.bytes = i + 1;
        if (bytes[i] != '\r') continue;
        passed.endBytes += bytes[i + 1] == '\n' ? 2 : 1;
        if (bytes[i + 1] == '-' || bytes[i + 2] == '-') return passed;
    }
    return passed;
}

}  // namespace

TEST(LineEnds, EverySearchFindsEveryCrOfEveryBlockAndOfAShortTail) {
    // Bytes of every value, CRs among them at random, and blocks of nothing but CRs or none.
    std::mt19937 random(7);
    std::string bytes(64 * 40, '\0');
    for (char& b : bytes) b = random() % 4 == 0 ? '\r' : static_cast<char>(random());
    bytes.replace(64 * 3, 64, std::string(64, '\r'));
    bytes.replace(64 * 4, 64, std::string(64, '\n'));
    std::vector<LineEndSearch> searches = lineEndSearches();
    searches.push_back(findLineEnds);
    for (std::size_t s = 0; s < searches.size(); ++s) {
        std::vector<std::uint64_t> masks(40);
        // Whether a Ctrl-Z is among the bytes, here and in the first block alone.
        EXPECT_EQ(searches[s](bytes.data(), 40, masks.data()), bytes.find('\x1a') != std::string::npos);
        std::string noCtrlZ(64, 'x');
        noCtrlZ[63] = '\r';
        std::uint64_t one = 0;
        EXPECT_FALSE(searches[s](noCtrlZ.data(), 1, &one));
        noCtrlZ[17] = '\x1a';
        EXPECT_TRUE(searches[s](noCtrlZ.data(), 1, &one));
        EXPECT_EQ(one, std::uint64_t{1} << 63);
        for (std::size_t k = 0; k < 40; ++k)
            ASSERT_EQ(masks[k], byteByByte(bytes.data() + 64 * k, 64)) << "search " << s << ", block " << k;
        EXPECT_EQ(masks[3], ~std::uint64_t{0});
        EXPECT_EQ(masks[4], 0u);
    }
    for (std::size_t held : {1, 5, 63, 64})
        EXPECT_EQ(lineEndsOfTail(bytes.data() + 64 * 3, held), byteByByte(bytes.data() + 64 * 3, held)) << held;
}

TEST(LineEnds, EveryPassCountsLineEndsAndStopsBeforeAPieceWhereATerminatorMayStartOrACtrlZIs) {
    // Lines of CR LF, CR alone, lone LFs, "-" and a rare Ctrl-Z at random, long runs of CR LF
    // (more than the counts of one sum hold), and a "-" one or two bytes after a CR at places
    // across the pieces' edges, the last byte passed included.
    std::mt19937 random(5);
    const char kinds[] = {'\r', '\n', '-', 'a', 'b', ' '};
    std::string text(20000, 'a');
    for (char& b : text) b = random() % 3000 == 0 ? '\x1a' : kinds[random() % 6];
    std::string crlf;
    for (int i = 0; i < 6000; ++i) crlf += "\r\n";
    std::vector<LinePass> passes = linePasses();
    passes.push_back(passLines);
    const std::vector<std::size_t> dashAt = {0, 1, 2, 30, 31, 32, 33, 63, 64, 8190, 8191, 8192, 8193};
    for (std::size_t p = 0; p < passes.size(); ++p) {
        SCOPED_TRACE("pass " + std::to_string(p));
        for (std::size_t length : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{100},
                                   std::size_t{5000}, text.size() - 40}) {
            const LinesPassed passed = passes[p](text.data(), length);
            const LinesPassed expected = passOneByOne(text, length);
            EXPECT_EQ(passed.bytes, expected.bytes) << length;
            EXPECT_EQ(passed.endBytes, expected.endBytes) << length;
        }
        for (std::size_t at : dashAt) {
            for (const char* after : {"\r-", "\r\n-", "\rx-"}) {
                std::string bytes = crlf + std::string(64, '\0');
                bytes.replace(at, std::string(after).size(), after);
                const std::size_t length = crlf.size() - 64;
                const LinesPassed passed = passes[p](bytes.data(), length);
                const LinesPassed expected = passOneByOne(bytes, length);
                EXPECT_EQ(passed.bytes, expected.bytes) << at;
                EXPECT_EQ(passed.endBytes, expected.endBytes) << at;
                EXPECT_LE(passed.bytes, at + 1);  // at the latest through the CR, which it takes in
            }
        }
    }
}
