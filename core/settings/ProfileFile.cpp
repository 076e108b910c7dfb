#include "core/settings/ProfileFile.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/text/Cp932.h"

namespace mirview {

namespace {

constexpr std::size_t kMaxValue = 1023;  // what a 1024-byte read buffer holds
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

Bytes trimmed(const Bytes& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

char foldAscii(unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// Names match with ASCII letters folded, but a double-byte character only byte for byte: its
// trail byte may look like a letter, and folding it would make two different names equal.
bool sameName(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto c = static_cast<unsigned char>(a[i]);
        if (isSjisLeadByte(c) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (foldAscii(c) != foldAscii(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// "[Name]" gives Name; any other line gives nothing. A "]" that is the trail byte of a
// double-byte character is part of the name.
std::optional<Bytes> sectionName(const Bytes& line) {
    Bytes text = trimmed(line);
    if (text.empty() || text.front() != '[') return std::nullopt;
    std::size_t close = 1;
    while (close < text.size() && text[close] != ']') {
        close += isSjisLeadByte(static_cast<unsigned char>(text[close])) && close + 1 < text.size() ? 2 : 1;
    }
    return trimmed(text.substr(1, close - 1));
}

// "key=value" gives key; a line without "=" gives nothing.
std::optional<Bytes> keyName(const Bytes& line) {
    std::size_t eq = line.find('=');
    if (eq == Bytes::npos) return std::nullopt;
    return trimmed(line.substr(0, eq));
}

// The value of a key line without its blanks and without one pair of matching quotes around it.
Bytes storedValue(const Bytes& line) {
    Bytes value = trimmed(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// The file's lines, with a UTF-8 byte-order mark at its start held apart so that the first
// section is found and a rewrite puts the mark back.
struct ProfileText {
    Bytes byteOrderMark;
    Lines lines;
};

ProfileText splitProfile(const Bytes& content) {
    if (content.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0) {
        return {Bytes(kUtf8Bom), splitLines(content.substr(kUtf8Bom.size()))};
    }
    return {Bytes(), splitLines(content)};
}

// The lines of the first section of that name, header excluded: a section present twice is
// looked in, and written to, only where it first stands.
struct SectionLines {
    std::size_t begin;
    std::size_t end;
};

std::optional<SectionLines> firstSection(const Lines& lines, const Bytes& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i]); name && sameName(*name, section)) {
            std::size_t end = i + 1;
            while (end < lines.size() && !sectionName(lines[end])) ++end;
            return SectionLines{i + 1, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const Lines& lines, const SectionLines& span, const Bytes& key) {
    for (std::size_t i = span.begin; i < span.end; ++i) {
        if (auto name = keyName(lines[i]); name && sameName(*name, key)) return i;
    }
    return std::nullopt;
}

std::optional<Bytes> findValue(const Lines& lines, const Bytes& section, const Bytes& key) {
    std::optional<SectionLines> span = firstSection(lines, section);
    if (!span) return std::nullopt;
    std::optional<std::size_t> at = findKey(lines, *span, key);
    if (!at) return std::nullopt;
    return storedValue(lines[*at]);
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
    std::optional<Bytes> value = findValue(splitProfile(*content).lines, section, key);
    if (!value) return fallback;
    if (value->size() > kMaxValue) value->resize(kMaxValue);
    return *value;
}

int ProfileFile::readInteger(const Bytes& section, const Bytes& key, int fallback) const {
    std::optional<Bytes> content = readFileBytes(resolveNoCase(path_));
    if (!content) return fallback;
    std::optional<Bytes> value = findValue(splitProfile(*content).lines, section, key);
    if (!value) return fallback;
    if (value->size() > kMaxValue) value->resize(kMaxValue);
    return parseProfileInteger(*value, fallback);
}

bool ProfileFile::readBool(const Bytes& section, const Bytes& key, bool fallback) const {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void ProfileFile::writeString(const Bytes& section, const Bytes& key, const Bytes& value) const {
    const std::string target = resolveNoCase(path_);
    ProfileText text;
    if (std::optional<Bytes> content = readFileBytes(target)) text = splitProfile(*content);
    Lines& lines = text.lines;

    const Bytes entry = key + "=" + value;
    if (std::optional<SectionLines> span = firstSection(lines, section)) {
        if (std::optional<std::size_t> at = findKey(lines, *span, key)) {
            lines[*at] = entry;
        } else {
            std::size_t insertAt = span->begin;  // after the last non-blank line of the section
            for (std::size_t i = span->begin; i < span->end; ++i) {
                if (!trimmed(lines[i]).empty()) insertAt = i + 1;
            }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        }
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    writeFileAtomic(target, text.byteOrderMark + joinLinesCrLf(lines));
}

void ProfileFile::writeInteger(const Bytes& section, const Bytes& key, int value) const {
    writeString(section, key, std::to_string(value));
}

void ProfileFile::writeBool(const Bytes& section, const Bytes& key, bool value) const {
    writeString(section, key, value ? "1" : "0");
}

}  // namespace mirview
