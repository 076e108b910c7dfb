#include "core/settings/ReadMarks.h"

#include <algorithm>

namespace mirview {

namespace {

bool fitsOneLine(std::string_view key) { return key.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

bool ReadMarks::add(std::string_view key) {
    if (contains(key)) return false;
    keys_.emplace(key);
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
    load(file);
    Lines lines;
    lines.reserve(order_.size());
    std::copy_if(order_.begin(), order_.end(), std::back_inserter(lines),
                 [](const Bytes& key) { return !key.empty() && fitsOneLine(key); });
    writeLinesAtomic(file, lines);
    unsaved_ = false;
}

}  // namespace mirview
