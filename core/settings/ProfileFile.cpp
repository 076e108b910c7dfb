#include "core/settings/ProfileFile.h"

#include <strings.h>
#include <cstdint>
#include <optional>

namespace mirview {

namespace {

constexpr std::size_t kMaxValue = 1023;  // what a 1024-byte read buffer holds

bool isBlank(char c) { return c == ' ' || c == '\t'; }

Bytes trimmed(const Bytes& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool sameName(const Bytes& a, const Bytes& b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// "[Name]" gives Name; any other line gives nothing.
std::optional<Bytes> sectionName(const Bytes& line) {
    Bytes text = trimmed(line);
    if (text.empty() || text.front() != '[') return std::nullopt;
    std::size_t close = text.find(']');
    if (close == Bytes::npos) close = text.size();
    return trimmed(text.substr(1, close - 1));
}

// "key=value" gives key; a line without "=" gives nothing.
std::optional<Bytes> keyName(const Bytes& line) {
    std::size_t eq = line.find('=');
    if (eq == Bytes::npos) return std::nullopt;
    return trimmed(line.substr(0, eq));
}

std::optional<Bytes> findValue(const Lines& lines, const Bytes& section, const Bytes& key) {
    bool inSection = false;
    for (const Bytes& line : lines) {
        if (auto name = sectionName(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        if (auto name = keyName(line); name && sameName(*name, key)) return trimmed(line.substr(line.find('=') + 1));
    }
    return std::nullopt;
}

}  // namespace

int parseProfileInteger(const Bytes& stored, int fallback) {
    Bytes value = stored;
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value = "$" + value.substr(2);
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    if (i == value.size()) return fallback;
    if (value[i] == '$') {
        ++i;
        if (i == value.size() || value.size() - i > 8) return fallback;
        std::uint32_t number = 0;
        for (; i < value.size(); ++i) {
            char c = value[i];
            int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0) return fallback;
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        return static_cast<int>(number);
    }
    bool negative = false;
    if (value[i] == '+' || value[i] == '-') negative = value[i++] == '-';
    if (i == value.size()) return fallback;
    std::int64_t number = 0;
    for (; i < value.size(); ++i) {
        char c = value[i];
        if (c < '0' || c > '9') return fallback;
        number = number * 10 + (c - '0');
        if (number > std::int64_t{INT32_MAX} + 1) return fallback;
    }
    if (negative) number = -number;
    if (number > INT32_MAX || number < INT32_MIN) return fallback;
    return static_cast<int>(number);
}

Bytes ProfileFile::readString(const Bytes& section, const Bytes& key, const Bytes& fallback) const {
    std::optional<Bytes> content = readFileBytes(resolveNoCase(path_));
    if (!content) return fallback;
    std::optional<Bytes> value = findValue(splitLines(*content), section, key);
    if (!value) return fallback;
    if (value->size() > kMaxValue) value->resize(kMaxValue);
    return *value;
}

int ProfileFile::readInteger(const Bytes& section, const Bytes& key, int fallback) const {
    std::optional<Bytes> content = readFileBytes(resolveNoCase(path_));
    if (!content) return fallback;
    std::optional<Bytes> value = findValue(splitLines(*content), section, key);
    if (!value) return fallback;
    if (value->size() > kMaxValue) value->resize(kMaxValue);
    return parseProfileInteger(*value, fallback);
}

bool ProfileFile::readBool(const Bytes& section, const Bytes& key, bool fallback) const {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void ProfileFile::writeString(const Bytes& section, const Bytes& key, const Bytes& value) const {
    const std::string target = resolveNoCase(path_);
    Lines lines;
    if (std::optional<Bytes> content = readFileBytes(target)) lines = splitLines(*content);

    const Bytes entry = key + "=" + value;
    bool inSection = false;
    std::optional<std::size_t> insertAt;  // after the last non-blank line of the section
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i])) {
            if (inSection) break;
            inSection = sameName(*name, section);
            if (inSection) insertAt = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (auto name = keyName(lines[i]); name && sameName(*name, key)) {
            lines[i] = entry;
            writeLinesAtomic(target, lines);
            return;
        }
        if (!trimmed(lines[i]).empty()) insertAt = i + 1;
    }
    if (insertAt) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), entry);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    writeLinesAtomic(target, lines);
}

void ProfileFile::writeInteger(const Bytes& section, const Bytes& key, int value) const {
    writeString(section, key, std::to_string(value));
}

void ProfileFile::writeBool(const Bytes& section, const Bytes& key, bool value) const {
    writeString(section, key, value ? "1" : "0");
}

}  // namespace mirview
