#include "core/outline/Outline.h"

#include <cstring>
#include <new>
#include <utility>

namespace mirview {

NodeId ArticleOutline::addTopLevel(std::string_view text, std::int32_t data) { return add(kNoNode, text, data); }

NodeId ArticleOutline::addChild(NodeId parent, std::string_view text, std::int32_t data) {
    return add(parent, text, data);
}

NodeId ArticleOutline::add(NodeId parent, std::string_view text, std::int32_t data) {
    const NodeId id = static_cast<NodeId>(nodes_.size());
    std::vector<NodeId>& siblings = parent == kNoNode ? topLevel_ : nodes_[static_cast<std::size_t>(parent)].children;
    const int row = static_cast<int>(siblings.size());
    const bool notify = observer_ && bulkDepth_ == 0;
    if (notify) observer_->outlineAboutToInsert(parent, row);
    OutlineNode node;
    node.text = texts_.keep(text);
    node.data = data;
    node.parent = parent;
    node.row = row;
    node.level = parent == kNoNode ? 1 : nodes_[static_cast<std::size_t>(parent)].level + 1;
    nodes_.append(std::move(node));
    // nodes_ may have moved: take the sibling list again.
    (parent == kNoNode ? topLevel_ : nodes_[static_cast<std::size_t>(parent)].children).push_back(id);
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
    return path(a) < path(b);
}

std::uint32_t ArticleOutline::hashText(std::string_view text) {
    // Eight bytes at a time, each folded in with one wide multiplication whose two halves are
    // joined again: node texts are short, and hashed once each as a tree of tens of thousands
    // is filled.
    std::uint64_t h = text.size() * kHashMix;
    auto mix = [&h](std::uint64_t word) {
        const unsigned __int128 product = static_cast<unsigned __int128>(h ^ word) * kHashMix;
        h = static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    };
    const char* p = text.data();
    std::size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        mix(word);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, left);
        mix(word);
    }
    mix(kHashMix);
    return static_cast<std::uint32_t>(h);
}

void ArticleOutline::indexNode(NodeId id, std::uint32_t hash) const {
    const auto [slot, added] = index_.insert(hash, IndexSlot{hash, id}, holdsText(hash, node(id).text));
    // The index keeps the first node of its text in display order, whichever came first.
    if (!added && comesBefore(id, slot->id)) slot->id = id;
}

void ArticleOutline::indexPending() const {
    for (; indexed_ < nodes_.size(); ++indexed_) {
        const auto id = static_cast<NodeId>(indexed_);
        indexNode(id, hashText(node(id).text));
    }
}

ArticleOutline::NodeBlocks::~NodeBlocks() {
    clear();
    for (OutlineNode* block : blocks_) freeLarge(block, kPerBlock * sizeof(OutlineNode));
}

void ArticleOutline::NodeBlocks::append(OutlineNode&& node) {
    if (size_ == blocks_.size() * kPerBlock) {
        blocks_.reserve(blocks_.size() + 1);  // so that the block, once had, is always recorded
        blocks_.push_back(static_cast<OutlineNode*>(allocateLarge(kPerBlock * sizeof(OutlineNode))));
    }
    new (&(*this)[size_]) OutlineNode(std::move(node));
    ++size_;
}

void ArticleOutline::NodeBlocks::clear() {
    for (std::size_t i = 0; i < size_; ++i) (*this)[i].~OutlineNode();
    size_ = 0;
}

void ArticleOutline::clear() {
    if (observer_) observer_->outlineAboutToReset();
    nodes_.clear();
    topLevel_.clear();
    index_.clear();
    indexed_ = 0;
    texts_.clear();
    if (observer_) observer_->outlineReset();
}

void ArticleOutline::beginBulkInsert() {
    if (bulkDepth_++ == 0 && observer_) observer_->outlineAboutToReset();
}

void ArticleOutline::endBulkInsert() {
    if (--bulkDepth_ == 0 && observer_) observer_->outlineReset();
}

NodeId ArticleOutline::findFirstByText(std::string_view text) const {
    indexPending();
    const std::uint32_t hash = hashText(text);
    const IndexSlot* slot = index_.find(hash, holdsText(hash, text));
    return slot ? slot->id : kNoNode;
}

}  // namespace mirview
