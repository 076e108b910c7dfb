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
        searches[s](bytes.data(), 40, masks.data());
        for (std::size_t k = 0; k < 40; ++k)
            ASSERT_EQ(masks[k], byteByByte(bytes.data() + 64 * k, 64)) << "search " << s << ", block " << k;
        EXPECT_EQ(masks[3], ~std::uint64_t{0});
        EXPECT_EQ(masks[4], 0u);
    }
    for (std::size_t held : {1, 5, 63, 64})
        EXPECT_EQ(lineEndsOfTail(bytes.data() + 64 * 3, held), byteByByte(bytes.data() + 64 * 3, held)) << held;
}
