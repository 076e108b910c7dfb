/*
 * Stores the tree as one flat vector in which a node's id is its position, so growth breaks
 * references but not ids. Additions all end in add, which links the node, tells the observer and
 * enters the text in a hash index. The index keeps one slot per distinct text, naming its first
 * node in display order, and findFirstByText reads it.
 */
#include "library/Outline.h"

#include <functional>

namespace mirview {

NodeId ArticleOutline::addTopLevel(Bytes text, std::int32_t data) {
    // Hashed beforehand, since the move in the call below could empty the text before another
    // argument is evaluated.
    const std::uint32_t hash = textHash(text);
    return add(kNoNode, std::move(text), data, hash);
}

NodeId ArticleOutline::addChild(NodeId parent, Bytes text, std::int32_t data) {
    const std::uint32_t hash = textHash(text);
    return add(parent, std::move(text), data, hash);
}

// The hash must be the textHash of this text, as prefetchText returns it, or searches miss the
// node.
NodeId ArticleOutline::addChild(NodeId parent, Bytes text, std::int32_t data, std::uint32_t hash) { return add(parent, std::move(text), data, hash); }

NodeId ArticleOutline::add(NodeId parent, Bytes text, std::int32_t data, std::uint32_t hash) {
    const NodeId id = static_cast<NodeId>(nodes_.size());
    std::vector<NodeId>& siblings = parent == kNoNode ? topLevel_ : nodes_[static_cast<std::size_t>(parent)].children;
    const int row = static_cast<int>(siblings.size());
    // During a bulk insert the reset around it stands in for the notice of each node.
    const bool notify = observer_ && bulkDepth_ == 0;
    if (notify) observer_->outlineAboutToInsert(parent, row);
    OutlineNode node;
    node.text = std::move(text);
    node.data = data;
    node.parent = parent;
    node.row = row;
    node.level = parent == kNoNode ? 1 : nodes_[static_cast<std::size_t>(parent)].level + 1;
    nodes_.push_back(std::move(node));
    // nodes_ may have moved: take the sibling list again.
    (parent == kNoNode ? topLevel_ : nodes_[static_cast<std::size_t>(parent)].children).push_back(id);
    indexNode(id, hash);
    if (notify) observer_->outlineInserted();
    return id;
}

// Display order, depth first: a node, then its children, then its next sibling.
bool ArticleOutline::comesBefore(NodeId a, NodeId b) const {
    auto path = [this](NodeId id) {
        std::vector<std::int32_t> rows;
        for (; id != kNoNode; id = node(id).parent) rows.insert(rows.begin(), node(id).row);
        return rows;
    };
    // Row paths compare item by item: {0} comes before {0, 2}, which comes before {1}.
    return path(a) < path(b);
}

std::uint32_t ArticleOutline::textHash(std::string_view text) { return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text)); }

void ArticleOutline::indexNode(NodeId id, std::uint32_t hash) {
    // Kept at most three quarters full, so that a search always meets an empty slot.
    if ((indexed_ + 1) * 4 > index_.size() * 3) growIndex();
    const Bytes& text = node(id).text;
    // Sizes are 64 doubled repeatedly, so the mask wraps like a modulo; growth changes it, so it
    // is taken afterwards. With 64 slots the 48th text still fits, and the next call doubles the
    // table first.
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        IndexSlot& slot = index_[i];
        if (slot.id == kNoNode) {
            slot = {hash, id};
            ++indexed_;
            return;
        }
        if (slot.hash == hash && node(slot.id).text == text) {
            // A repeated text takes no new slot; the node displayed earlier wins, even when added
            // later.
            if (comesBefore(id, slot.id)) slot.id = id;
            return;
        }
    }
}

// The index is left to grow as nodes come: reserving it would fill it for a reading of a few.
void ArticleOutline::reserve(std::size_t count) { nodes_.reserve(count); }

std::uint32_t ArticleOutline::prefetchText(std::string_view text) const {
    const std::uint32_t hash = textHash(text);
    if (!index_.empty()) __builtin_prefetch(&index_[hash & (index_.size() - 1)]);
    return hash;
}

// Slots move by their stored hash with no text compared: the texts are already distinct, so the
// first empty slot will do.
void ArticleOutline::growIndex() {
    std::vector<IndexSlot> old = std::move(index_);
    index_.assign(old.empty() ? 64 : old.size() * 2, IndexSlot{});
    const std::size_t mask = index_.size() - 1;
    for (const IndexSlot& slot : old) {
        if (slot.id == kNoNode) continue;
        std::size_t i = slot.hash & mask;
        while (index_[i].id != kNoNode) i = (i + 1) & mask;
        index_[i] = slot;
    }
}

// Ids start again from 0, so ids held from before no longer name their nodes.
void ArticleOutline::clear() {
    if (observer_) observer_->outlineAboutToReset();
    nodes_.clear();
    topLevel_.clear();
    index_.clear();
    indexed_ = 0;
    if (observer_) observer_->outlineReset();
}

void ArticleOutline::beginBulkInsert() {
    // Bulks may nest; only the outermost pair sends the reset.
    if (bulkDepth_++ == 0 && observer_) observer_->outlineAboutToReset();
}

void ArticleOutline::endBulkInsert() {
    if (--bulkDepth_ == 0 && observer_) observer_->outlineReset();
}

NodeId ArticleOutline::findFirstByText(const Bytes& text) const {
    // With no slots the mask would wrap to the largest value and the probe would read outside the
    // vector.
    if (index_.empty()) return kNoNode;
    const std::uint32_t hash = textHash(text);
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const IndexSlot& slot = index_[i];
        if (slot.id == kNoNode) return kNoNode;
        if (slot.hash == hash && node(slot.id).text == text) return slot.id;
    }
}

}  // namespace mirview
