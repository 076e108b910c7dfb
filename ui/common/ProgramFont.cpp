#include "ui/common/ProgramFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace mirview {

QString fixedJapaneseFamily() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString& wanted :
             {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("Noto Sans Mono CJK JP"),
              QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")}) {
            if (families.contains(wanted)) return wanted;
        }
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

QFont programFont(const QString& storedName, int pointSize) {
    const QString name = storedName.trimmed();
    const bool platformName = name.compare(QStringLiteral("SYSTEM"), Qt::CaseInsensitive) == 0 ||
                              name.compare(QStringLiteral("Terminal"), Qt::CaseInsensitive) == 0 || name.isEmpty() ||
                              !QFontDatabase::families().contains(name);
    QFont font(platformName ? fixedJapaneseFamily() : name);
    font.setStyleHint(QFont::TypeWriter);
    if (pointSize > 0) font.setPointSize(pointSize);
    return font;
}

}  // namespace mirview
