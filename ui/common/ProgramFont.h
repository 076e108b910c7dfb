#pragma once
// Font names stored in the settings file come from another platform: "SYSTEM" and "Terminal"
// name bitmap fonts that do not exist here. They map to an installed fixed-pitch font with
// Japanese glyphs, so board-style room lines keep their columns and half-width katakana stay
// half width.

#include <QFont>
#include <QString>
#include <QStringList>

namespace mirview {

QFont programFont(const QString& storedName, int pointSize);

// The fixed-pitch Japanese font used in place of the stored platform names.
QString fixedJapaneseFamily();

// The installed families that have Japanese glyphs, as the font picker offers them.
QStringList japaneseFamilies();

// `font` in its family's upright style, named explicitly: without a style name the font picker
// may fall on a slanted style of the family.
QFont uprightFont(const QFont& font);

}  // namespace mirview
