#include "core/text/FlatHashSet.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <set>

using namespace mirview;

namespace {

struct Entry {
    std::uint64_t key = 0;  // 0: empty
    int value = 0;
    bool empty() const { return key == 0; }
    std::uint64_t hash() const { return mixKey(key); }
};

// Every key on one slot: the hash that places them all together.
struct Crowded {
    std::uint64_t key = 0;
    bool empty() const { return key == 0; }
    std::uint64_t hash() const { return 5; }
};

auto keyIs(std::uint64_t key) {
    return [key](const auto& entry) { return entry.key == key; };
}

}  // namespace

TEST(FlatHashSet, FindsWhatWasAddedOnceAndNothingElse) {
    FlatHashSet<Entry> set(4);
    EXPECT_EQ(set.find(mixKey(1), keyIs(1)), nullptr);
    set.prefetch(mixKey(1));  // harmless on an empty table
    // Enough keys for many doublings from four slots.
    for (std::uint64_t key = 1; key <= 5000; ++key) {
        const auto [entry, added] = set.insert(mixKey(key), {key, static_cast<int>(key) * 2}, keyIs(key));
        ASSERT_TRUE(added) << key;
        ASSERT_EQ(entry->key, key);
    }
    for (std::uint64_t key = 1; key <= 5000; ++key) {
        const Entry* found = set.find(mixKey(key), keyIs(key));
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->value, static_cast<int>(key) * 2);
        // A second insert finds the first and changes nothing.
        const auto [again, added] = set.insert(mixKey(key), {key, -1}, keyIs(key));
        EXPECT_FALSE(added);
        EXPECT_EQ(again->value, static_cast<int>(key) * 2);
    }
    EXPECT_EQ(set.find(mixKey(5001), keyIs(5001)), nullptr);
    set.clear();
    EXPECT_EQ(set.find(mixKey(7), keyIs(7)), nullptr);
    EXPECT_TRUE(set.insert(mixKey(7), {7, 1}, keyIs(7)).second);
}

TEST(FlatHashSet, KeysOfOneHashAreKeptApartAndFoundAfterGrowing) {
    FlatHashSet<Crowded> set(4);
    for (std::uint64_t key = 1; key <= 100; ++key) ASSERT_TRUE(set.insert(5, {key}, keyIs(key)).second) << key;
    for (std::uint64_t key = 1; key <= 100; ++key) ASSERT_NE(set.find(5, keyIs(key)), nullptr) << key;
    EXPECT_EQ(set.find(5, keyIs(101)), nullptr);
}

TEST(FlatHashSet, CallsignsThatDifferInTheirLastLettersSpreadOverTheSlots) {
    // Callsigns packed as the capture reader packs them, length first; they differ in their
    // last two bytes only, the highest of the key. 676 of them on 1024 slots.
    std::set<std::uint64_t> slots;
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            const char call[] = {'J', 'A', '1', 'A', a, b};
            std::uint64_t key = sizeof call;
            for (std::size_t i = 0; i < sizeof call; ++i)
                key |= std::uint64_t{static_cast<unsigned char>(call[i])} << (8 * (i + 1));
            slots.insert(mixKey(key) & 1023);
        }
    }
    EXPECT_GT(slots.size(), 400u);  // about 500 for keys at random
}
