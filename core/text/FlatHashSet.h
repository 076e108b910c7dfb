#pragma once
// The one hash table of the core: open addressing with linear probing over a flat array of small
// entries, its size zero or a power of two, kept at most three quarters full so that every probe
// ends at an empty slot. It holds the member keys of a reading, the rooms a reading has looked
// up and the outline's text index: all are looked up once per article of a capture of tens of
// thousands, where a node-based table would cost an allocation and a cache miss each.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace mirview {

// The mixing constant of every hash in the core: 2^64 divided by the golden ratio. Multiplying
// by it spreads each bit of a key over the upper half of the product.
inline constexpr std::uint64_t kHashMix = 0x9e3779b97f4a7c15ULL;

// The hash of a key that is already a number (packed bytes): the two halves of its product
// with kHashMix folded together, so that every bit of the key reaches the low bits that choose
// a slot.
inline std::uint64_t mixKey(std::uint64_t key) {
    const unsigned __int128 product = static_cast<unsigned __int128>(key) * kHashMix;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// `Entry` is a small value whose default is an empty slot, with
//   bool empty() const;           // true for an empty slot
//   std::uint64_t hash() const;   // the hash it was added with, to place it again on growing
// A hash's low bits choose the slot. Entries are never removed; clear() drops them all.
template <class Entry, class Allocator = std::allocator<Entry>>
class FlatHashSet {
public:
    // `firstSize` (a power of two, at least 4) is taken by the first insert; until then nothing
    // is held.
    explicit FlatHashSet(std::size_t firstSize = 64) : firstSize_(firstSize) {}

    // The entry of `hash` that `matches` accepts, or null.
    template <class Matches>
    const Entry* find(std::uint64_t hash, Matches&& matches) const {
        if (count_ == 0) return nullptr;
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Entry& slot = slots_[i];
            if (slot.empty()) return nullptr;
            if (matches(slot)) return &slot;
        }
    }

    // Adds `entry` (not empty, of hash `hash`) unless an entry that `matches` accepts is held.
    // Returns that entry or the one added, and whether it was added.
    template <class Matches>
    std::pair<Entry*, bool> insert(std::uint64_t hash, const Entry& entry, Matches&& matches) {
        if (count_ == growAt_) grow();
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Entry& slot = slots_[i];
            if (slot.empty()) {
                slot = entry;
                ++count_;
                return {&slot, true};
            }
            if (matches(slot)) return {&slot, false};
        }
    }

    // A hint that `hash` is about to be looked up: starts fetching its slot, which in a large
    // table is mostly out of the cache. Always inlined: as a function of its own it has no
    // effect the compiler sees, and its calls are dropped.
    [[gnu::always_inline]] void prefetch(std::uint64_t hash) const {
        if (count_ != 0) __builtin_prefetch(&slots_[hash & mask_]);
    }

    void clear() {
        slots_.clear();
        mask_ = 0;
        count_ = 0;
        growAt_ = 0;
    }

private:
    void grow() {
        const auto old = std::move(slots_);
        slots_.assign(old.empty() ? firstSize_ : old.size() * 2, Entry{});
        mask_ = slots_.size() - 1;
        growAt_ = slots_.size() / 4 * 3;
        for (const Entry& entry : old) {
            if (entry.empty()) continue;
            std::size_t i = entry.hash() & mask_;
            while (!slots_[i].empty()) i = (i + 1) & mask_;
            slots_[i] = entry;
        }
    }

    std::vector<Entry, Allocator> slots_;
    std::size_t mask_ = 0;    // the size less one: a hash's bits that choose its slot
    std::size_t count_ = 0;   // entries held
    std::size_t growAt_ = 0;  // the count at which the table doubles: three quarters of its size
    std::size_t firstSize_;
};

}  // namespace mirview
