/*
 * Builds the two parts of a reply: the quoted lines, and a target and title cut from fixed columns
 * of the article's label, counted from the end of its first word.
 */
#include "compose/Reply.h"

#include <algorithm>

namespace mirview {

namespace {

constexpr std::size_t kMaxToken = 12;
constexpr std::size_t kTitleEnd = 62;  // last label byte the title scan looks at
constexpr std::size_t kAuthorOffset = 7;
constexpr std::size_t kAuthorSize = 6;
constexpr std::size_t kTitleOffset = 16;

// Up to `count` bytes from `from`, or fewer where the label ends.
Bytes cut(const Bytes& label, std::size_t from, std::size_t count) {
    // substr throws when the start lies past the end, so a short label gives an empty field here.
    if (from >= label.size()) return Bytes();
    return label.substr(from, count);
}

bool startsWithRe(const Bytes& title) {
    if (title.size() < 2) return false;
    const Bytes head = title.substr(0, 2);
    return head == "Re" || head == "RE" || head == "re";
}

}  // namespace

Lines QuoteLines(const Lines& text, const Bytes& mark) {
    Lines quoted;
    quoted.reserve(text.size());
    for (const Bytes& line : text) quoted.push_back(mark + line);
    return quoted;
}

// For a label that starts with "ABCDEF " the token has 6 bytes, so the title runs from index 22 to
// a ']', the label's end or index 61. If the token is userCall, the target is the 6 bytes from
// index 13.
ReplyHeading ReplyHeadingFromLabel(const Bytes& label, const Bytes& userCall) {
    const std::size_t blank = std::min(label.find(' '), label.size());
    const Bytes token = label.substr(0, std::min(blank, kMaxToken));

    Bytes title;
    const std::size_t from = token.size() + kTitleOffset;
    const std::size_t end = std::min(label.size(), kTitleEnd);
    for (std::size_t i = from; i < end && label[i] != ']'; ++i) title.push_back(label[i]);

    ReplyHeading heading;
    heading.title = startsWithRe(title) ? title : "Re: " + title;
    heading.target = token == userCall ? cut(label, token.size() + kAuthorOffset, kAuthorSize) : token;
    return heading;
}

}  // namespace mirview
