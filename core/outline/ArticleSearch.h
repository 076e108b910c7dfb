#pragma once
// The articles of the tree that hold a pattern in their title, their author or their text, in
// the order the tree shows them.

#include <vector>

#include "core/outline/ProgramState.h"
#include "core/text/TextMatcher.h"

namespace mirview {

// The author and title fields of an article node's label (token " #" number "/" author(6) "  ["
// title "]"); a label of another layout is searched whole, as its title.
struct LabelFields {
    std::string_view author;
    std::string_view title;
};
LabelFields labelFields(std::string_view label);

// Whether the article of `node` holds the pattern in its title, author or one of its lines.
bool articleMatches(const ProgramState& state, NodeId node, const TextMatcher& matcher);

// Every article node (the children of the mail and room nodes) that matches, in tree order.
std::vector<NodeId> findArticles(const ProgramState& state, const TextMatcher& matcher);

}  // namespace mirview
