// The room names of room list entries, as the room message offers them.

#include "core/compose/RoomEntry.h"

#include <gtest/gtest.h>

namespace mirview {
namespace {

TEST(RoomEntry, TheNameOfEachKindOfEntry) {
    const struct {
        const char* entry;
        std::optional<Bytes> name;
    } cases[] = {
        {"  1. SALON    : chat", Bytes("SALON")},
        {" 12. QA       : questions", Bytes("QA")},
        {"SALON", Bytes("SALON")},
        {"INFO news of the board", Bytes("INFO")},
        {"NEWS:today", Bytes("NEWS")},
        {"\t3.\tHAM\tradio", Bytes("HAM")},
        // "ﾕｰｻﾞｰ" in half-width kana, and "質問" whose second byte is no ASCII letter to stop at.
        {"  4. \xd5\xb0\xbb\xde\xb0 : kana", Bytes("\xd5\xb0\xbb\xde\xb0")},
        {"  5. \x8e\xbf\x96\xe2", Bytes("\x8e\xbf\x96\xe2")},
        {"2024", Bytes("2024")},  // a number without its point is a name
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"  6. ", std::nullopt},
        {"  7. : only a comment", std::nullopt},
        {": comment", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(roomNameOfEntry(c.entry), c.name) << c.entry;
}

TEST(RoomEntry, TheNamesOfAListInOrderEachOnce) {
    EXPECT_EQ(roomNamesOfList({"  1. SALON    : chat", "", "  8. QA", "SALON again", "  2. INFO     : news"}),
              (Lines{"SALON", "QA", "INFO"}));
    EXPECT_TRUE(roomNamesOfList({}).empty());
}

}  // namespace
}  // namespace mirview
