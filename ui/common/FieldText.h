#pragma once
// The settings windows show Shift-JIS values in Qt fields. A field remembers the bytes it was
// given, so that a value the user left alone is written back byte for byte, even where those
// bytes are not valid Shift-JIS and show as replacement characters.

#include <QString>
#include <optional>

#include "core/text/TextFile.h"

class QLineEdit;
class QPlainTextEdit;

namespace mirview {

// Where a field keeps the bytes it was given and the text they showed as (dynamic properties),
// so that a dialog can put a field back as it was.
inline constexpr const char* kLoadedBytesProperty = "mirviewLoadedBytes";
inline constexpr const char* kLoadedTextProperty = "mirviewLoadedText";

void setFieldBytes(QLineEdit* field, const Bytes& value);
// The field's value as Shift-JIS; nothing when the user typed a character code page 932 cannot
// hold (`bad` receives it).
std::optional<Bytes> fieldBytes(const QLineEdit* field, QString* bad = nullptr);

// A memo holding a list of lines, one per line of text.
void setMemoLines(QPlainTextEdit* memo, const Lines& lines);
std::optional<Lines> memoLines(const QPlainTextEdit* memo, QString* bad = nullptr);

}  // namespace mirview
