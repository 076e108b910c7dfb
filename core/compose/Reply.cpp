#include "core/compose/Reply.h"

#include <algorithm>

#include "core/text/Cp932.h"

namespace mirview {

namespace {

constexpr std::size_t kMaxToken = 12;
constexpr std::size_t kTitleEnd = 62;  // last label byte the title scan looks at
constexpr std::size_t kAuthorOffset = 7;
constexpr std::size_t kAuthorSize = 6;
constexpr std::size_t kTitleOffset = 16;

// Up to `count` bytes from `from`, or fewer where the label ends.
Bytes cut(const Bytes& label, std::size_t from, std::size_t count) {
    if (from >= label.size()) return Bytes();
    return label.substr(from, count);
}

bool startsWithRe(const Bytes& title) {
    if (title.size() < 2) return false;
    const Bytes head = title.substr(0, 2);
    return head == "Re" || head == "RE" || head == "re";
}

}  // namespace

Lines quoteLines(const Lines& text, const Bytes& mark) {
    Lines quoted;
    quoted.reserve(text.size());
    for (const Bytes& line : text) quoted.push_back(mark + line);
    return quoted;
}

ReplyHeading replyHeadingFromLabel(const Bytes& label, const Bytes& userCall) {
    const std::size_t blank = std::min(label.find(' '), label.size());
    const Bytes token = label.substr(0, std::min(blank, kMaxToken));

    // The scan goes by characters: the second byte of a double-byte character (as in "ゾ",
    // 83 5D) is no "]", and a character that would cross byte 62 or the label's closing "]" is
    // left out whole, so no half character reaches the board.
    Bytes title;
    const std::size_t closing = !label.empty() && label.back() == ']' ? label.size() - 1 : label.size();
    const std::size_t end = std::min(closing, kTitleEnd);
    for (std::size_t i = token.size() + kTitleOffset; i < end && label[i] != ']';) {
        const std::size_t width = isSjisLeadByte(static_cast<unsigned char>(label[i])) ? 2 : 1;
        if (i + width > end) break;
        title.append(label, i, width);
        i += width;
    }

    ReplyHeading heading;
    heading.title = startsWithRe(title) ? title : "Re: " + title;
    heading.target = token == userCall ? cut(label, token.size() + kAuthorOffset, kAuthorSize) : token;
    return heading;
}

}  // namespace mirview
