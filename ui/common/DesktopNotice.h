#pragma once
// A notice on the desktop through the freedesktop notification service on the session bus, for
// a user who is in another window. The call is sent and not waited for: with no session bus or
// no notification service nothing is shown and nothing is said.

#include <QString>

namespace mirview {

// Under the program's name and icon.
void sendDesktopNotice(const QString& summary, const QString& body);

}  // namespace mirview
