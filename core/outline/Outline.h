#pragma once
// The article tree as an outline: top-level nodes (mail and rooms) with article nodes under
// them. Each node has a text, a data reference and a level, and can be found by exact text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/outline/LargeMemory.h"
#include "core/outline/TextStore.h"
#include "core/text/FlatHashSet.h"
#include "core/text/TextFile.h"

namespace mirview {

using NodeId = std::int32_t;
inline constexpr NodeId kNoNode = -1;
inline constexpr std::int32_t kPlaceholderData = -1;  // data of mail and room nodes

// The fields in this order leave no padding: 56 bytes a node.
struct OutlineNode {
    std::string_view text;                 // held by the outline, valid until it is cleared
    std::int32_t data = kPlaceholderData;  // article slot, or kPlaceholderData
    NodeId parent = kNoNode;
    std::int32_t row = 0;  // position among its parent's children (or among the top level)
    int level = 1;         // 1 at the top, 2 for articles
    std::vector<NodeId> children;
};

// Told of every change so that a view can follow. Insert notices come in pairs.
class OutlineObserver {
public:
    virtual ~OutlineObserver() = default;
    virtual void outlineAboutToInsert(NodeId parent, int row) = 0;
    virtual void outlineInserted() = 0;
    virtual void outlineAboutToReset() = 0;
    virtual void outlineReset() = 0;
};

class ArticleOutline {
public:
    void setObserver(OutlineObserver* observer) { observer_ = observer; }

    NodeId addTopLevel(std::string_view text, std::int32_t data = kPlaceholderData);
    // Adds as the last child of `parent`; kNoNode adds at the top level.
    NodeId addChild(NodeId parent, std::string_view text, std::int32_t data);
    // Removes every node; the memory they took is kept for the next ones.
    void clear();
    // Many inserts with one reset notice instead of one notice each.
    void beginBulkInsert();
    void endBulkInsert();

    // The first node in display order (depth first) whose text equals `text`; kNoNode if none.
    // The nodes added since the last search are taken into the text index first: a reading of
    // tens of thousands of articles that looks up only its rooms indexes none of them.
    NodeId findFirstByText(std::string_view text) const;

    const OutlineNode& node(NodeId id) const { return nodes_[static_cast<std::size_t>(id)]; }
    const std::vector<NodeId>& topLevel() const { return topLevel_; }
    std::size_t size() const { return nodes_.size(); }

private:
    // The nodes in blocks that never move, taken as the tree grows: a reading needs no guess of
    // how many articles a capture holds, nothing is copied as it grows, and a tree filled again
    // after a clearing takes the same memory.
    class NodeBlocks {
    public:
        NodeBlocks() = default;
        NodeBlocks(const NodeBlocks&) = delete;
        NodeBlocks& operator=(const NodeBlocks&) = delete;
        ~NodeBlocks();

        std::size_t size() const { return size_; }
        OutlineNode& operator[](std::size_t i) { return blocks_[i / kPerBlock][i % kPerBlock]; }
        const OutlineNode& operator[](std::size_t i) const { return blocks_[i / kPerBlock][i % kPerBlock]; }
        void append(OutlineNode&& node);
        void clear();  // keeps the blocks

    private:
        // 2 MiB a block: one huge page.
        static constexpr std::size_t kPerBlock = (std::size_t{2} << 20) / sizeof(OutlineNode);
        std::vector<OutlineNode*> blocks_;
        std::size_t size_ = 0;
    };

    // One slot of the text index: a node whose text is the first of its kind in display order,
    // with that text's hash. The text itself is the node's; the index keeps no copy.
    struct IndexSlot {
        std::uint32_t textHash = 0;
        NodeId id = kNoNode;
        bool empty() const { return id == kNoNode; }
        std::uint64_t hash() const { return textHash; }
    };

    NodeId add(NodeId parent, std::string_view text, std::int32_t data);
    bool comesBefore(NodeId a, NodeId b) const;
    static std::uint32_t hashText(std::string_view text);
    // Accepts the index slot of a node whose text is `text`, of hash `hash`.
    auto holdsText(std::uint32_t hash, std::string_view text) const {
        return
            [this, hash, text](const IndexSlot& slot) { return slot.textHash == hash && node(slot.id).text == text; };
    }
    void indexNode(NodeId id, std::uint32_t hash) const;
    void indexPending() const;

    TextStore texts_;  // every node's text
    NodeBlocks nodes_;
    std::vector<NodeId> topLevel_;
    // Filled up to the nodes before indexed_, when a search needs it.
    mutable FlatHashSet<IndexSlot, LargeAllocator<IndexSlot>> index_;
    mutable std::size_t indexed_ = 0;
    OutlineObserver* observer_ = nullptr;
    int bulkDepth_ = 0;
};

}  // namespace mirview
