// New mail on the desktop: the main window reads a capture while a stand-in for the desktop's
// notification service, on a private session bus, records what it is sent.

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QLabel>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "app/MainWindow.h"
#include "core/text/TextFile.h"
#include "tests/support/NamedControls.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"

using namespace mirview;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kNewMail = QStringLiteral("You have a New Mail!!");

Bytes capture(bool withMail) {
    Bytes text =
        "*** CONNECTED to QQ0RBS\r\n"
        "[SALON 0121] QQ1ABC26/12/20 09:00:00    5 Meeting\r\nHello\r\n-----\r\n";
    if (withMail) {
        text +=
            "[JA1ABC 0003] JR1ABC26/12/20 09:00:00    2 mail one\r\nhi\r\n-----\r\n"
            "[JA1ABC 0004] JR1ABC26/12/20 09:00:00    5 mail two\r\nagain\r\n-----\r\n";
    }
    return text + "SALON>B\r\n";
}

}  // namespace

// Answers as the desktop's service does and keeps each notice it is given.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notice {
        QString appName;
        QString appIcon;
        QString summary;
        QString body;
    };
    std::vector<Notice> notices;

public slots:
    uint Notify(const QString& appName, uint, const QString& appIcon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        notices.push_back({appName, appIcon, summary, body});
        return uint(notices.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

class NewMailNoticeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir;
    std::unique_ptr<test::ScriptedPrompter> prompter;
    std::unique_ptr<MainWindow> form;
    // The service is a peer of its own on the bus, as the desktop's would be.
    QDBusConnection serviceBus{QString()};
    FakeNotificationService service;

    void startService() {
        serviceBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notification-service"));
        QVERIFY2(serviceBus.isConnected(), qPrintable(serviceBus.lastError().message()));
        QVERIFY(serviceBus.registerObject(kPath, &service, QDBusConnection::ExportAllSlots));
        QVERIFY(serviceBus.registerService(kService));
    }
    void readCapture(bool withMail) {
        writeFileAtomic(dir->file("logs/capture.log"), capture(withMail));
        prompter->files.push_back(QString::fromStdString(dir->file("logs/capture.log")));
        test::menuItem(*form, "KUpLoad1")->trigger();
    }
    // The bus keeps the order of one sender's calls: once a later call from the program's own
    // connection has its answer, every notice sent before it has been received.
    void waitForNoticesSent() {
        const QDBusPendingCall marker = QDBusConnection::sessionBus().asyncCall(
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities")));
        QTRY_VERIFY(marker.isFinished());
        QVERIFY(!marker.isError());
    }

private slots:
    void init() {
        dir = std::make_unique<test::TempDir>();
        std::filesystem::create_directories(dir->file("logs"));
        qputenv("MIRVIEW_HOME", QByteArray::fromStdString(dir->path()));
        writeFileAtomic(dir->file("RoomList.TXT"), "  1. SALON    : talk\r\n");
        writeFileAtomic(dir->file("MIRVIEW.INI"),
                        "[Data]\r\nCallSign=JA1ABC\r\n[Dir]\r\nLogPath=" + dir->path() + "logs/\r\nLogName=rbbs\r\n");
        prompter = std::make_unique<test::ScriptedPrompter>();
        form = std::make_unique<MainWindow>(*prompter);
        form->startUp();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() {
        form.reset();
        prompter.reset();
        dir.reset();
        service.notices.clear();
        if (serviceBus.isConnected()) {
            serviceBus.unregisterObject(kPath);
            serviceBus.unregisterService(kService);
            QDBusConnection::disconnectFromBus(serviceBus.name());
        }
    }

    void filedMailIsNoticedOnlyWhenTheUserIsElsewhere_data() {
        QTest::addColumn<bool>("withMail");
        QTest::addColumn<bool>("atWindow");
        QTest::addColumn<int>("notices");
        QTest::newRow("mail, user in another window") << true << false << 1;
        QTest::newRow("mail, user at the window") << true << true << 0;
        QTest::newRow("no mail, user in another window") << false << false << 0;
    }
    void filedMailIsNoticedOnlyWhenTheUserIsElsewhere() {
        QFETCH(bool, withMail);
        QFETCH(bool, atWindow);
        QFETCH(int, notices);
        startService();
        // Another program's window in front stands for the user working elsewhere.
        QWidget elsewhere;
        QWidget* front = atWindow ? static_cast<QWidget*>(form.get()) : &elsewhere;
        front->show();
        front->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(front));

        readCapture(withMail);
        waitForNoticesSent();

        // The box is there as always.
        QCOMPARE(prompter->texts(QStringLiteral("message")), withMail ? QStringList{kNewMail} : QStringList{});
        QCOMPARE(int(service.notices.size()), notices);
        if (notices == 0) return;
        const FakeNotificationService::Notice& notice = service.notices.front();
        QCOMPARE(notice.appName, QStringLiteral("mirview"));
        QCOMPARE(notice.appIcon, QStringLiteral("mirview"));
        QCOMPARE(notice.summary, QStringLiteral("新着メール"));
        QCOMPARE(notice.body, QStringLiteral("メールが 2 通届きました。"));
    }

    void withoutANotificationServiceTheReadingEndsAsBefore() {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService));
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));

        // The notice is sent and not waited for: the command returns with the reading done.
        readCapture(true);
        QCOMPARE(prompter->texts(QStringLiteral("message")), QStringList{kNewMail});
        QCOMPARE(form->parts().stateLabel->text(), QStringLiteral("待機中"));
        QCOMPARE(form->state().articleCount(), 4);
    }
};

// Run on a private session bus only (dbus-run-session sets the variable's bus up); anywhere else
// the test would speak to the user's own desktop, so it is skipped.
int main(int argc, char** argv) {
    if (qEnvironmentVariable("MIRVIEW_PRIVATE_SESSION_BUS") != QStringLiteral("1")) {
        std::puts("skipped: needs a private session bus (dbus-run-session)");
        return 77;
    }
    QApplication app(argc, argv);
    NewMailNoticeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NewMailNoticeTest.moc"
