#include "core/outline/TextStore.h"

#include <algorithm>
#include <cstring>

#include "core/outline/LargeMemory.h"
#include "core/text/ShortCopy.h"

namespace mirview {

namespace {

// The first block is small, so that a tree of a few articles takes little; the next ones are
// of the largest size, one huge page each: the blocks in between came in pages of their own,
// each a fault of its own as the texts first reached it.
constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kBlockBytes = std::size_t{2} << 20;

}  // namespace

std::string_view TextStore::keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > kBlockBytes / 4) {
        // A long text (a room list line can be anything) gets a block of its own, and the
        // current block goes on taking the short ones.
        char* const kept = newBlock(text.size(), false);
        std::memcpy(kept, text.data(), text.size());
        return {kept, text.size()};
    }
    if (text.size() > left_) {
        std::size_t size = shortBlockBytes_ == 0 ? kFirstBlockBytes : kBlockBytes;
        free_ = newShortBlock(size);
        left_ = size;
        shortBlockBytes_ = size;
    }
    char* const kept = free_;
    copyShort(kept, text.data(), text.size());
    free_ += text.size();
    left_ -= text.size();
    return {kept, text.size()};
}

char* TextStore::newBlock(std::size_t size, bool shortTexts) {
    blocks_.reserve(blocks_.size() + 1);  // so that the block, once had, is always recorded
    char* const bytes = static_cast<char*>(allocateLarge(size));
    blocks_.push_back({bytes, size, shortTexts});
    return bytes;
}

char* TextStore::newShortBlock(std::size_t& size) {
    // The spare blocks come back in the order they were first taken, smallest first.
    if (spare_.empty() || spare_.back().size < size) return newBlock(size, true);
    blocks_.reserve(blocks_.size() + 1);
    const Block block = spare_.back();
    spare_.pop_back();
    blocks_.push_back(block);
    size = block.size;
    return block.bytes;
}

TextStore::~TextStore() {
    clear();
    for (const Block& block : spare_) freeLarge(block.bytes, block.size);
}

void TextStore::clear() {
    spare_.reserve(spare_.size() + blocks_.size());
    for (const Block& block : blocks_) {
        if (block.shortTexts) {
            spare_.push_back(block);
        } else {
            freeLarge(block.bytes, block.size);
        }
    }
    std::sort(spare_.begin(), spare_.end(), [](const Block& a, const Block& b) { return a.size > b.size; });
    blocks_.clear();
    free_ = nullptr;
    left_ = 0;
    shortBlockBytes_ = 0;
}

}  // namespace mirview
