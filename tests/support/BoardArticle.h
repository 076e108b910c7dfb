#pragma once
// One article of a capture as the board prints it, for the window tests' logs.

#include <cstdio>

#include "core/text/TextFile.h"

namespace mirview::test {

// A header in the board's columns and the body with its terminator line (the last of `body`).
inline Bytes boardArticle(const Bytes& token, const char* number, const Bytes& author, const Bytes& title,
                          const Lines& body) {
    std::size_t size = 0;
    for (std::size_t i = 0; i + 1 < body.size(); ++i) size += body[i].size();
    char sizeField[8];
    std::snprintf(sizeField, sizeof sizeField, "%4zu", size);
    return "[" + token + " " + number + "] " + author + "26/12/20 09:00:00 " + sizeField + " " + title + "\r\n" +
           joinLinesCrLf(body);
}

}  // namespace mirview::test
