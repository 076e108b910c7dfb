/*
 * Puts Shift-JIS values into line edits and memos and reads them back. Setting a field records the
 * given bytes and the text the widget then shows; reading returns those bytes while the text still
 * matches, and converts the text otherwise.
 */
#include "ui/common/FieldText.h"

#include <QByteArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>

#include "ui/common/QtText.h"

namespace mirview {

namespace {

// The length is passed along, so a zero byte does not cut the value short.
QByteArray toByteArray(const Bytes& bytes) { return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())); }

Bytes fromByteArray(const QByteArray& bytes) {
    return Bytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The bytes the field was given, when its text is still what they showed as.
std::optional<Bytes> untouched(const QObject* field, const QString& text) {
    // The comparison is by content: text that was changed and typed back counts as untouched. A
    // field that was never given bytes has no such property and is converted.
    const QVariant shown = field->property(kLoadedTextProperty);
    if (!shown.isValid() || shown.toString() != text) return std::nullopt;
    return fromByteArray(field->property(kLoadedBytesProperty).toByteArray());
}

void remember(QObject* field, const Bytes& bytes, const QString& shown) {
    field->setProperty(kLoadedBytesProperty, toByteArray(bytes));
    field->setProperty(kLoadedTextProperty, shown);
}

}  // namespace

void setFieldBytes(QLineEdit* field, const Bytes& value) {
    field->setText(toQt(value));
    // A length limit may cut what is shown; the stored value stays whole until the user edits it.
    remember(field, value, field->text());
}

std::optional<Bytes> fieldBytes(const QLineEdit* field, QString* bad) {
    const QString text = field->text();
    if (std::optional<Bytes> loaded = untouched(field, text)) return loaded;
    return toSjis(text, bad);
}

void setMemoLines(QPlainTextEdit* memo, const Lines& lines) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const Bytes& line : lines) texts << toQt(line);
    memo->setPlainText(texts.join(u'\n'));
    // The lines are stored as one byte string, which memoLines splits again. The text is read back
    // from the memo so that the later comparison is with what the widget itself returns.
    remember(memo, joinLinesCrLf(lines), memo->toPlainText());
}

std::optional<Lines> memoLines(const QPlainTextEdit* memo, QString* bad) {
    const QString text = memo->toPlainText();
    if (std::optional<Bytes> loaded = untouched(memo, text)) return splitLines(*loaded);
    // One edit anywhere sends the whole memo through the conversion, untouched lines included. The
    // widget separates lines with a plain line feed, whereas the stored bytes use CR LF.
    std::optional<Bytes> bytes = toSjis(text, bad);
    if (!bytes) return std::nullopt;
    return splitLines(*bytes);
}

}  // namespace mirview
