#pragma once
// Code page 932 (Shift-JIS as Windows writes it) to and from UTF-8, through iconv "CP932".
// The core keeps Shift-JIS bytes; this is called once, where text meets a window or a JSON line.

#include <optional>
#include <string>
#include <string_view>

namespace mirview {

// Decodes Shift-JIS bytes. Bytes that are not valid CP932 become U+FFFD, one per bad byte,
// so the stored bytes never have to change for the text to be shown.
std::string cp932ToUtf8(std::string_view bytes);

// Encodes UTF-8 text. Nothing when a character cannot be held by CP932 (never written as "?");
// `firstBad`, when given, receives that character in UTF-8.
std::optional<std::string> utf8ToCp932(const std::string& utf8, std::string* firstBad = nullptr);

// Whether a byte opens a double-byte Shift-JIS character. Inline: the capture reader asks it of
// the bytes of authors.
inline bool isSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

// The longest start of `bytes` of at most `maxBytes` bytes that splits no double-byte character.
std::string cutSjis(const std::string& bytes, std::size_t maxBytes);

}  // namespace mirview
