#pragma once
// Font names stored in the settings file come from another platform: "SYSTEM" and "Terminal"
// name bitmap fonts that do not exist here. They map to an installed fixed-pitch font with
// Japanese glyphs, so board-style room lines keep their columns and half-width katakana stay
// half width.

#include <QFont>
#include <QString>

namespace mirview {

QFont programFont(const QString& storedName, int pointSize);

// The fixed-pitch Japanese font used in place of the stored platform names.
QString fixedJapaneseFamily();

}  // namespace mirview
