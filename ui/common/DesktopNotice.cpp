#include "ui/common/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace mirview {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The installed desktop entry and icon are both named so.
const QString kProgramName = QStringLiteral("mirview");
constexpr int kServerChoosesTimeout = -1;

}  // namespace

void sendDesktopNotice(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kProgramName);
    call << kProgramName << 0u << kProgramName << summary << body << QStringList() << hints << kServerChoosesTimeout;
    // The reply, the notice's number, is not needed; the reading never waits for the desktop.
    bus.send(call);
}

}  // namespace mirview
