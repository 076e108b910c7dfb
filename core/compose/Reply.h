#pragma once
// What a reply takes from the chosen article: its text with the quote mark in front of every
// line, and the target and title read back from the article node's label
// (token " #" number "/" author(6) "  [" title "]").

#include "core/text/TextFile.h"

namespace mirview {

// The quote mark followed directly by each line; the bytes of the lines are kept as stored.
Lines quoteLines(const Lines& text, const Bytes& mark);

struct ReplyHeading {
    Bytes target;  // room token, or the author field of a mail to the user
    Bytes title;   // the title line of the block
};

// Room token: the label up to its first blank, at most 12 bytes. Title: from byte len(token)+17
// (counting from 1) up to the first "]", never beyond byte 62 and never through the middle of a
// double-byte character, with "Re: " in front unless it starts with "Re", "RE" or "re". A token equal to `userCall`
// marks a mail to the user, which is answered to the six-byte author field at byte len(token)+8, blanks included.
ReplyHeading replyHeadingFromLabel(const Bytes& label, const Bytes& userCall);

}  // namespace mirview
