#include "core/compose/RoomEntry.h"

#include <algorithm>

namespace mirview {

namespace {

// Blank, tab and colon are never the second byte of a double-byte character, so a word ends at
// them whatever the bytes before.
bool endsWord(char c) { return c == ' ' || c == '\t' || c == ':'; }

bool isListNumber(std::string_view word) {
    return word.size() >= 2 && word.back() == '.' &&
           std::all_of(word.begin(), word.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<Bytes> roomNameOfEntry(std::string_view entry) {
    std::size_t at = 0;
    for (int word = 0; word < 2; ++word) {
        while (at < entry.size() && (entry[at] == ' ' || entry[at] == '\t')) ++at;
        if (at == entry.size() || entry[at] == ':') return std::nullopt;
        std::size_t end = at;
        while (end < entry.size() && !endsWord(entry[end])) ++end;
        const std::string_view name = entry.substr(at, end - at);
        if (word == 1 || !isListNumber(name)) return Bytes(name);
        at = end;
    }
    return std::nullopt;
}

Lines roomNamesOfList(const Lines& entries) {
    Lines names;
    for (const Bytes& entry : entries) {
        std::optional<Bytes> name = roomNameOfEntry(entry);
        if (name && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(std::move(*name));
    }
    return names;
}

}  // namespace mirview
