#include "library/Outline.h"

namespace mirview {

NodeId ArticleOutline::addTopLevel(Bytes text, std::int32_t data) { return add(kNoNode, std::move(text), data); }

NodeId ArticleOutline::addChild(NodeId parent, Bytes text, std::int32_t data) { return add(parent, std::move(text), data); }

NodeId ArticleOutline::add(NodeId parent, Bytes text, std::int32_t data) {
    const NodeId id = static_cast<NodeId>(nodes_.size());
    std::vector<NodeId>& siblings = parent == kNoNode ? topLevel_ : nodes_[static_cast<std::size_t>(parent)].children;
    const int row = static_cast<int>(siblings.size());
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
    auto [it, inserted] = firstByText_.try_emplace(nodes_.back().text, id);
    if (!inserted && comesBefore(id, it->second)) it->second = id;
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

void ArticleOutline::clear() {
    if (observer_) observer_->outlineAboutToReset();
    nodes_.clear();
    topLevel_.clear();
    firstByText_.clear();
    if (observer_) observer_->outlineReset();
}

void ArticleOutline::beginBulkInsert() {
    if (bulkDepth_++ == 0 && observer_) observer_->outlineAboutToReset();
}

void ArticleOutline::endBulkInsert() {
    if (--bulkDepth_ == 0 && observer_) observer_->outlineReset();
}

NodeId ArticleOutline::findFirstByText(const Bytes& text) const {
    auto it = firstByText_.find(text);
    return it == firstByText_.end() ? kNoNode : it->second;
}

}  // namespace mirview
