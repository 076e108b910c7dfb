#include "core/outline/ArticleSearch.h"

namespace mirview {

LabelFields labelFields(std::string_view label) {
    // "SALON #0121/JR1ABC  [Meeting ]"
    constexpr std::size_t kAuthorBytes = 6;
    const std::size_t token = label.find(' ');
    if (token == std::string_view::npos) return {{}, label};
    const std::size_t author = token + 7;
    const std::size_t title = author + kAuthorBytes + 3;
    if (label.size() < title + 1 || label.substr(token, 2) != " #" || label[author - 1] != '/' ||
        label.substr(author + kAuthorBytes, 3) != "  [" || label.back() != ']')
        return {{}, label};
    return {label.substr(author, kAuthorBytes), label.substr(title, label.size() - title - 1)};
}

bool articleMatches(const ProgramState& state, NodeId node, const TextMatcher& matcher) {
    if (matcher.empty()) return false;
    const LabelFields fields = labelFields(state.outline.node(node).text);
    if (matcher.matches(fields.title) || matcher.matches(fields.author)) return true;
    // A text whose file changed under it holds nothing to find.
    const ArticleText text = state.nodeText(node);
    for (const Bytes& line : text.lines())
        if (matcher.matches(line)) return true;
    return false;
}

std::vector<NodeId> findArticles(const ProgramState& state, const TextMatcher& matcher) {
    std::vector<NodeId> found;
    if (matcher.empty()) return found;
    const ArticleOutline& outline = state.outline;
    // The articles are searched in the order they were filed, which is the order their nodes,
    // labels and texts lie in memory; the tree's order, room by room, would jump between them.
    std::vector<unsigned char> matched(outline.size(), 0);
    for (NodeId id = 0; id < static_cast<NodeId>(outline.size()); ++id) {
        const OutlineNode& node = outline.node(id);
        if (node.level == 2) matched[static_cast<std::size_t>(id)] = articleMatches(state, id, matcher);
    }
    for (const NodeId top : outline.topLevel()) {
        for (const NodeId article : outline.node(top).children)
            if (matched[static_cast<std::size_t>(article)]) found.push_back(article);
    }
    return found;
}

}  // namespace mirview
