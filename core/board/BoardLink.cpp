/*
 * Turns the digipeater setting into a list of callsigns, cut at the commas and trimmed of spaces.
 * A blank setting gives an empty path, which differs from the nothing returned for a bad one.
 */
#include "core/board/BoardLink.h"

namespace mirview {

namespace {

Bytes trimmed(const Bytes& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == Bytes::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<std::vector<Bytes>> parseViaPath(const Bytes& via) {
    std::vector<Bytes> path;
    if (trimmed(via).empty()) return path;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = via.find(',', start);
        Bytes call = trimmed(via.substr(start, comma == Bytes::npos ? Bytes::npos : comma - start));
        // "A,,B" and "A," both leave an empty piece, which refuses the whole setting.
        if (call.empty() || call.find(' ') != Bytes::npos) return std::nullopt;
        path.push_back(std::move(call));
        if (comma == Bytes::npos) break;
        start = comma + 1;
    }
    if (path.size() > 7) return std::nullopt;
    return path;
}

}  // namespace mirview
