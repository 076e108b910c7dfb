/*
 * Turns a stored font name into a font that is installed here. programFont keeps an installed name
 * and otherwise takes the family from fixedJapaneseFamily, which tries a list of preferred
 * families before wider fallbacks. uprightFont serves the font picker by choosing an explicit
 * style name.
 */
#include "ui/common/ProgramFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace mirview {

QString fixedJapaneseFamily() {
    // Worked out on the first call and kept for the run, so fonts installed later are not
    // considered. The application object must exist by then.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString& wanted :
             {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("Noto Sans Mono CJK JP"),
              QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")}) {
            if (families.contains(wanted)) return wanted;
        }
        // Any font with Japanese glyphs keeps kana and kanji readable where none of those is.
        const QStringList japanese = japaneseFamilies();
        if (!japanese.isEmpty()) return japanese.front();
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

QStringList japaneseFamilies() { return QFontDatabase::families(QFontDatabase::Japanese); }

QFont uprightFont(const QFont& font) {
    QFont upright = font;
    upright.setStyle(QFont::StyleNormal);
    upright.setWeight(QFont::Normal);
    const QString family = font.family();
    QString chosen;
    for (const QString& style : QFontDatabase::styles(family)) {
        // Given Italic, Bold and Regular in that order, Italic is skipped, Bold is held as a
        // fallback, and Regular replaces it and ends the loop. If Bold were the only upright
        // style, it would be chosen.
        if (QFontDatabase::italic(family, style)) continue;
        if (QFontDatabase::weight(family, style) == QFont::Normal) {
            chosen = style;
            break;
        }
        if (chosen.isEmpty()) chosen = style;
    }
    if (!chosen.isEmpty()) upright.setStyleName(chosen);
    return upright;
}

QFont programFont(const QString& storedName, int pointSize) {
    const QString name = storedName.trimmed();
    // The two platform names match in any case, so " system " is replaced as well; the lookup
    // among installed families is case-sensitive.
    const bool platformName = name.compare(QStringLiteral("SYSTEM"), Qt::CaseInsensitive) == 0 ||
                              name.compare(QStringLiteral("Terminal"), Qt::CaseInsensitive) == 0 || name.isEmpty() ||
                              !QFontDatabase::families().contains(name);
    QFont font(platformName ? fixedJapaneseFamily() : name);
    font.setStyleHint(QFont::TypeWriter);
    // Qt rejects a point size of zero or less, so such a value leaves the default size.
    if (pointSize > 0) font.setPointSize(pointSize);
    return font;
}

}  // namespace mirview
