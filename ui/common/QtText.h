#pragma once
// Where Shift-JIS bytes of the core meet Qt strings: the one place text is converted.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace mirview {

// Shift-JIS bytes as text; bytes that are not valid show as replacement characters.
QString toQt(std::string_view sjis);

// Text as Shift-JIS bytes, or nothing when some character cannot be held by code page 932.
// `bad` receives that character.
std::optional<std::string> toSjis(const QString& text, QString* bad = nullptr);

// A file path as the core takes it (the file system's own bytes) and back.
std::string toPath(const QString& path);
QString fromPath(const std::string& path);

// The message shown when `what` holds a character that code page 932 cannot hold.
QString cannotEncodeMessage(const QString& what, const QString& bad);

}  // namespace mirview
