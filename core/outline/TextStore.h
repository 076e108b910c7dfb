#pragma once
// Texts packed one after another into large blocks that never move: keeping a text costs no
// allocation of its own, and the view handed out stays valid until the store is cleared.

#include <cstddef>
#include <string_view>
#include <vector>

namespace mirview {

class TextStore {
public:
    TextStore() = default;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;
    ~TextStore();

    std::string_view keep(std::string_view text);
    // Forgets every text; every view handed out is gone with them. The blocks of short texts are
    // kept for the next texts, the others freed.
    void clear();

private:
    struct Block {
        char* bytes;
        std::size_t size;
        bool shortTexts;  // one of the blocks short texts go into
    };

    char* newBlock(std::size_t size, bool shortTexts);
    // A short-text block of at least `size` bytes, a spare one when there is one; sets its size.
    char* newShortBlock(std::size_t& size);

    std::vector<Block> blocks_;
    std::vector<Block> spare_;  // short-text blocks of texts forgotten, smallest last
    char* free_ = nullptr;      // the rest of the block short texts go into
    std::size_t left_ = 0;
    std::size_t shortBlockBytes_ = 0;  // the size of the block free_ is in
};

}  // namespace mirview
