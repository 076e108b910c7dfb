#pragma once
// The program's pictures, painted rather than stored: toolbar buttons and background, the About
// picture, the wizard's page pictures and the dialogs' decorations.

#include <QPixmap>

namespace mirview::pictures {

enum class Tool { Open, Mail, Members, Edit, Write, Settings, NextUnread };

QPixmap toolButton(Tool tool);  // 24 x 24
QPixmap toolbarBackground(int width, int height);
QPixmap aboutPicture();           // 48 x 48
QPixmap wizardPicture(int page);  // page 1: welcome (large); later pages: small
QPixmap mailPicture();            // the mail dialog's large picture
QPixmap programIcon();

}  // namespace mirview::pictures
