/*
 * Keeps a set of texts in insertion order, with a hash index that stores positions in that list
 * rather than the texts. Both load() and mark() go through add(), which drops duplicates, but only
 * mark() raises the unsaved flag. save() merges in what the file holds, then rewrites it and
 * clears the flag.
 */
#include "core/settings/ReadMarks.h"

#include <algorithm>
#include <functional>

namespace mirview {

namespace {

bool fitsOneLine(std::string_view key) { return key.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

std::uint64_t ReadMarks::hashKey(std::string_view key) { return mixKey(std::hash<std::string_view>{}(key)); }

bool ReadMarks::contains(std::string_view key) const {
    // No mark yet (a first start): no text is hashed for nothing.
    return !order_.empty() && index_.find(hashKey(key), holdsKey(key)) != nullptr;
}

bool ReadMarks::add(std::string_view key) {
    const std::uint64_t hash = hashKey(key);
    // With two marks stored the new slot says 3, and order_[2] is filled just below; nothing may
    // probe the index in between.
    const IndexSlot slot{hash, static_cast<std::uint32_t>(order_.size() + 1)};
    if (!index_.insert(hash, slot, holdsKey(key)).second) return false;
    order_.emplace_back(key);
    return true;
}

void ReadMarks::load(const std::string& path) {
    const std::optional<Bytes> text = readFileBytes(resolveNoCase(path));
    if (!text) return;
    for (const Bytes& line : splitLines(*text))
        if (!line.empty()) add(line);
}

bool ReadMarks::mark(std::string_view key) {
    if (!add(key)) return false;
    unsaved_ = true;
    return true;
}

void ReadMarks::save(const std::string& path) {
    const std::string file = resolveNoCase(path);
    // Marks found only in the file land behind those already in order_.
    load(file);
    Lines lines;
    lines.reserve(order_.size());
    std::copy_if(order_.begin(), order_.end(), std::back_inserter(lines),
                 [](const Bytes& key) { return !key.empty() && fitsOneLine(key); });
    writeLinesAtomic(file, lines);
    unsaved_ = false;
}

}  // namespace mirview
