/*
 * Both directions go through UTF-8, which the core's code page converters and `QString` share, so
 * neither side handles the other's encoding; file paths take a separate route through `QFile`'s
 * name encoding.
 */
#include "ui/common/QtText.h"

#include <QFile>

#include "core/text/Cp932.h"

namespace mirview {

QString toQt(std::string_view sjis) {
    const std::string utf8 = cp932ToUtf8(sjis);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<std::string> toSjis(const QString& text, QString* bad) {
    const QByteArray utf8 = text.toUtf8();
    std::string badUtf8;
    std::optional<std::string> sjis =
        utf8ToCp932(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())), &badUtf8);
    // `*bad` is written only when the conversion fails, so a caller may look at it only after
    // getting no value.
    if (!sjis && bad) *bad = QString::fromUtf8(badUtf8.data(), static_cast<qsizetype>(badUtf8.size()));
    return sjis;
}

std::string toPath(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    return std::string(local.constData(), static_cast<std::size_t>(local.size()));
}

QString fromPath(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

QString cannotEncodeMessage(const QString& what, const QString& bad) {
    // Both arguments go in with one `arg` call, so a "%2" inside `what` would stay text.
    return QStringLiteral("%1に Shift-JIS で書けない文字「%2」があります。書き込みませんでした。").arg(what, bad);
}

}  // namespace mirview
