#pragma once
// The program speaks Japanese whatever the user's locale, so Qt's own dialogs, buttons and
// context menus are put into Japanese too, from the translations the system ships for Qt.

class QCoreApplication;

namespace mirview {

// Installs Qt's Japanese translation into `application`; false (and English stays) when the
// system has none.
bool installQtTranslations(QCoreApplication& application);

}  // namespace mirview
