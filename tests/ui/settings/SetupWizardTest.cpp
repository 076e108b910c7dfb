// The first-run wizard: it runs only while its flag file exists, walks through its pages, writes
// the room list and a fresh settings file byte for byte, or its own keys into the settings file
// there, will not go on without a callsign, and deletes the flag however it closes.

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <filesystem>

#include "core/settings/SideFiles.h"
#include "tests/ui/settings/SettingsParts.h"
#include "ui/common/QtText.h"
#include "ui/settings/DirectoryPicker.h"
#include "ui/settings/SetupWizard.h"

using namespace mirview;
using test::control;

namespace {

// The expected bytes of the default room list, written as escapes so that neither the source
// encoding nor a conversion can alter the comparison. A hex escape takes in every hex digit after
// it, so a second byte that is a letter from A to F is escaped too: `\x83\x41` stands where
// `\x83A` would be read as one longer number. It holds nine rooms, each ended by CRLF, and the
// summary's line count below depends on that number.
const std::string kDefaultRoomList =
    "  1. SALON    : \xd5\xb0\xbb\xde\xb0\x82\xcc\xba\xd0\xad\xc6\xb9\xb0\xbc\xae\xdd\xd9\xb0\xd1\x82\xc5\x82\xb7.\r\n"
    "  2. INFO     : \x82\xa8\x92m\x82\xe7\x82\xb9, "
    "\x8e\xa8\x8a\xf1\x82\xe8\x82\xc8\x8f\xee\x95\xf1\x82\xf0\x82\xc7\x82\xa4\x82\xbc!!\r\n"
    "  5. TEST     : \xc3\xbd\xc4\xd9\xb0\xd1\x82\xc5\x82\xb7.\r\n"
    "  6. COMP     : "
    "\xba\xdd\xcb\xdf\xad\xb0\xc0\xb0\x88\xea\x94\xca\x82\xcc\x89\xef\x8b\x63\x8e\xba\x82\xc5\x82\xb7.\r\n"
    "  7. HARD     : "
    "\xca\xb0\xc4\xde\xb3\xaa\xb1\x82\xc9\x8a\xd6\x82\xb7\x82\xe9\x89\xef\x8b\x63\x8e\xba\x82\xc5\x82\xb7\xa1\r\n"
    "  8. QA       : \x82\xc8\x82\xf1\x82\xc5\x82\xe0\x8e\xbf\x96\xe2\x94\xa0\x82\xc5\x82\xb7.\r\n"
    "  9. HOBBY    : "
    "\x8e\xed\x97\xde\x82\xcd\x96\xe2\x82\xed\x82\xc8\x82\xa2,\x8e\xef\x96\xa1\x82\xcc\x83\x8b\x81[\x83\x80.\r\n"
    " 10. ANIME    : "
    "\x83\x41\x83j\x83\x81\x82\xe2\x90\xba\x97\x44\x82\xc9\x8a\xd6\x82\xb7\x82\xe9\x83\x8b\x81["
    "\x83\x80\x82\xc5\x82\xb7.\r\n"
    " 11. GEINOU   : \x8c|\x94\x5c\x8a\x45\x82\xc9\x8a\xd6\x82\xb7\x82\xe9\x83\x8b\x81[\x83\x80\x82\xc5\x82\xb7.\r\n";

}  // namespace

// Qt Test runs the argumentless private slots as tests, so the helpers stand outside that section.
// Most tests queue their answers in the scripted prompter, start the wizard, press its buttons
// from inside the step while it is open, and then check the files, messages and values that were
// noted.
class WizardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsParts> env;
    // The wizard is built with a reference to this picker, so the picker has to outlive it; the
    // member order and cleanup() both see to that.
    std::unique_ptr<DirectoryPicker> picker;
    std::unique_ptr<SetupWizard> wizard;

    // Looks the field up in the whole wizard, not in the page shown, so a test can read or set a
    // field of a hidden page. A wrong name ends the test program through control().
    QLineEdit* edit(const char* name) { return control<QLineEdit>(*wizard, name); }
    QPushButton* button(const char* name) { return control<QPushButton>(*wizard, name); }
    // The stack counts from 0 and the pages from 1, so that the result matches the number at the
    // end of names such as NextButton1.
    int page() { return control<QStackedWidget>(*wizard, "Notebook1")->currentIndex() + 1; }
    // Presses the forward button of the page shown. It serves pages 1 to 7; the last page is left
    // with FinishButton instead.
    void next() { button(qPrintable(QStringLiteral("NextButton%1").arg(page())))->click(); }
    // Goes forward to page `number`, giving a callsign on the way when none is typed.
    void forwardTo(int number) {
        // Each pass has to move one page on, or the loop would not end. Leaving page 2 without a
        // callsign is refused, which is why one is filled in there. A callsign already typed is
        // kept, and a target at or before the current page does nothing.
        while (page() < number) {
            if (page() == 2 && edit("Edit5")->text().isEmpty()) edit("Edit5")->setText(QStringLiteral("JA1ABC"));
            next();
        }
    }
    // The file is empty because its presence alone is what starts the wizard.
    void flag() { writeFileAtomic(env->dir.file("MirWiz.flg"), ""); }
    bool flagExists() { return existsNoCase(env->dir.file("MirWiz.flg")); }
    // The directory picker, when the next directory button shows it, confirms `dir`.
    void pickerChooses(const QString& dir) {
        // Has to be called before the button is clicked, since the click opens the dialog at once.
        // The cast holds only if the next dialog shown is the picker. `dir` is captured by value
        // because the lambda runs after this function has returned.
        env->prompter.dialogs.push_back([dir](QDialog& d) {
            static_cast<DirectoryPicker&>(d).setDirectory(dir);
            return int(QDialog::Accepted);
        });
    }
    // Runs the wizard's start; `step` drives it while it is shown.
    void run(const std::function<int(QDialog&)>& step) {
        // The step is queued first because it is called from within runOnFirstStart(), which
        // returns when the wizard is closed. Dialogs opened by the step are queued inside it, just
        // before the click that needs them.
        env->prompter.dialogs.push_back(step);
        wizard->runOnFirstStart();
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no files, queued answers
    // or typed text carry over. The wizard comes last because it takes references to the other
    // two.
    void init() {
        env = std::make_unique<test::SettingsParts>();
        picker = std::make_unique<DirectoryPicker>();
        wizard = std::make_unique<SetupWizard>(env->parts, *picker);
    }
    // Torn down in the reverse order, so the wizard is gone before the picker and the state it
    // refers to.
    void cleanup() {
        wizard.reset();
        picker.reset();
        env.reset();
    }

    // flag() is left out here. The empty directory shows that the start did not create settings, a
    // room list or a flag of its own.
    void noFlagFileNoWizard() {
        wizard->runOnFirstStart();
        QVERIFY(env->prompter.asked.empty());
        QVERIFY(std::filesystem::is_empty(env->dir.path()));
    }

    // With no settings file the wizard writes a whole one.
    void walksThroughAndWritesBothFilesByteForByte() {
        flag();
        // The old list has an upper-case name, so that the end of the test can tell whether it was
        // replaced in place or a second file was made beside it.
        writeFileAtomic(env->dir.file("ROOMLIST.TXT"), "OLD\r\n");
        QString summary, portShown;
        run([&](QDialog& d) {
            // QCOMPARE leaves the enclosing function with a plain `return`, which does not compile
            // in a step that returns int. The inner lambda returns void and so can hold the
            // comparisons; after a failure the walk still goes on to its end.
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("ミルカログビュワーのセットアップウィザード"));
                QCOMPARE(page(), 1);
                // The default editor is looked for in the program's executable directory, which
                // SettingsParts sets to /opt/mirview/bin/.
                QCOMPARE(edit("Edit6")->text(), QStringLiteral("/opt/mirview/bin/mirview-edit"));
                QCOMPARE(edit("Edit7")->text(), QString::fromStdString(defaultWorkDir()));
                QCOMPARE(edit("Edit5")->maxLength(), 6);
            }();
            next();
            edit("Edit5")->setText(QStringLiteral("JA1ABC"));
            next();
            // The picker gives the path without a separator at its end and the wizard adds one:
            // `/tmp` becomes `/tmp/` in the summary and in the TmpDir key.
            pickerChooses(QStringLiteral("/tmp"));
            button("SpeedButton6")->click();
            next();
            pickerChooses(QStringLiteral("/"));
            button("SpeedButton7")->click();  // a root gets its second separator
            next();
            env->prompter.dialogs.push_back([](QDialog&) { return int(QDialog::Rejected); });
            button("SpeedButton8")->click();  // cancelled: the field is left alone
            next();
            next();
            // Read before the new port is typed, since the default could not be seen afterwards.
            portShown = edit("ComPort")->text();
            edit("ComPort")->setText(QStringLiteral("/dev/ttyUSB0"));
            next();
            // Going back to page 7 and forward again fills the summary a second time; the exact
            // line count below would show lines left from the first.
            button("BackButton8")->click();
            next();  // the summary is built again, not added to
            summary = control<QPlainTextEdit>(d, "AllSetting")->toPlainText();
            button("FinishButton")->click();
            return d.result();
        });
        QCOMPARE(portShown, QStringLiteral("COM1"));  // the readers' default
        // The directory fields are shown on a line of their own after 16 blanks. The upload
        // directory's picker was cancelled, so its line holds nothing but those blanks.
        QCOMPARE(summary.split(u'\n').mid(0, 8), (QStringList{
                                                     QStringLiteral("コールサイン: JA1ABC"),
                                                     QStringLiteral("テキストエディタ: /opt/mirview/bin/mirview-edit"),
                                                     QStringLiteral("作業用ディレクトリ: /tmp/"),
                                                     QStringLiteral("起動時に読み込むログがあるディレクトリ:"),
                                                     QStringLiteral("                //"),
                                                     QStringLiteral("アップロードファイルがあるディレクトリ:"),
                                                     QStringLiteral("                "),
                                                     QStringLiteral("●ルームリスト"),
                                                 }));
        // Eight lines down to the room list's heading, nine rooms, then the two lines about the
        // TNC make 19.
        QCOMPARE(summary.split(u'\n').size(), 8 + 9 + 2);
        // 8 + 9 = 17 lines come before the TNC heading, so this takes the last two.
        QCOMPARE(summary.split(u'\n').mid(17),
                 (QStringList{QStringLiteral("●TNCへの接続"), QStringLiteral("シリアルポートのTNC: /dev/ttyUSB0")}));
        // The whole file is compared, so section order, key order, blank lines and CRLF are all
        // fixed by this test. Some values are derived from what was entered: Sign is `de ` and the
        // callsign, and CommPort is the port typed on page 7. A key added to a fresh settings file
        // has to be added here too.
        QCOMPARE(env->read("MIRVIEW.INI"), std::string("[Data]\r\n"
                                                       "CallSign=JA1ABC\r\n"
                                                       "Inyou=>\r\n"
                                                       "Sign=de JA1ABC\r\n"
                                                       "SaveToFile=1\r\n"
                                                       "LoadLog=0\r\n"
                                                       "LoadPastLog=0\r\n"
                                                       "ToolBar=1\r\n"
                                                       "LoadCalls=1\r\n"
                                                       "\r\n"
                                                       "[Dir]\r\n"
                                                       "EditorPath=/opt/mirview/bin/mirview-edit\r\n"
                                                       "TmpDir=/tmp/\r\n"
                                                       "LogPath=//\r\n"
                                                       "LogName=rbbs\r\n"
                                                       "UpFile=\r\n"
                                                       "\r\n"
                                                       "[Font]\r\n"
                                                       "Name=Terminal\r\n"
                                                       "Size=10\r\n"
                                                       "\r\n"
                                                       // The call's keys the wizard does not ask
                                                       // for, with the readers' defaults.
                                                       "[Comm]\r\n"
                                                       "BaudRate=19200\r\n"
                                                       "CommPort=/dev/ttyUSB0\r\n"
                                                       "RbbsCall=QQ0RBS\r\n"
                                                       "AllReadCommand=RN0\r\n"
                                                       "WaitForString=SALON>\r\n"
                                                       "NewReadString=N1\r\n"
                                                       "QuitRBBS=B\r\n"
                                                       "AutoCallMinutes=0\r\n"
                                                       "AutoUpload=0\r\n"
                                                       "Link=serial\r\n"
                                                       "AgwHost=127.0.0.1\r\n"
                                                       "AgwPort=8000\r\n"
                                                       "AgwRadioPort=0\r\n"
                                                       "Via=\r\n"
                                                       "ConnectedString=*** CONNECTED to\r\n"
                                                       "DisconnectCommand=D\r\n"
                                                       "TncInit=\r\n"
                                                       "ConnectTimeout=120\r\n"
                                                       "SilenceTimeout=300\r\n"));
        // The existing room list is replaced under its own name.
        QCOMPARE(env->read("ROOMLIST.TXT"), kDefaultRoomList);
        // Looks for the other spelling by its exact name. On a file system that tells case apart,
        // this shows that the wizard found ROOMLIST.TXT and did not write a second list.
        QVERIFY(!std::filesystem::exists(env->dir.file("RoomList.txt")));
        QVERIFY(!flagExists());
        QVERIFY(env->prompter.texts(QStringLiteral("error")).isEmpty());
    }

    // An existing settings file keeps every line the wizard does not set: the call's [Comm]
    // section, keys of its own, comments, sections it does not know; its own keys are set where
    // they stand, and the ones missing are added to their sections.
    void anExistingSettingsFileKeepsWhatTheWizardDoesNotSet() {
        // The file has a foreign key with bytes outside ASCII, no [Dir] section, and no blank line
        // before [Other], so that each way of merging leaves its own trace in the result.
        flag();
        writeSettings(
            "; kept\r\n"
            "[Data]\r\n"
            "CallSign=OLD\r\n"
            "Extra=\x83\x8b\x81[\x83\x80\r\n"
            "\r\n"
            "[Comm]\r\n"
            "BaudRate=9600\r\n"
            "CommPort=/dev/ttyUSB0\r\n"
            "RbbsCall=JA1RBS\r\n"
            "AutoCallMinutes=15\r\n"
            "\r\n"
            "[Font]\r\n"
            "Name=IPAGothic\r\n"
            "Size=12\r\n"
            "[Other]\r\n"
            "X=1\r\n");
        // The pages after the callsign are passed without input, so the wizard's own defaults are
        // what it writes, also over the stored font.
        run([&](QDialog& d) {
            next();
            edit("Edit5")->setText(QStringLiteral("JA1ABC"));
            forwardTo(8);
            button("FinishButton")->click();
            return d.result();
        });
        // Missing keys go after the last key of their section and before its blank line, as Inyou
        // to ToolBar do in [Data]. A missing section goes to the end of the file, as [Dir] does.
        // Keys a fresh file gets without being asked for, such as LoadCalls or RbbsCall, are not
        // added: LoadCalls stays absent and RbbsCall keeps JA1RBS.
        QCOMPARE(env->read("MIRVIEW.INI"), std::string("; kept\r\n"
                                                       "[Data]\r\n"
                                                       "CallSign=JA1ABC\r\n"
                                                       "Extra=\x83\x8b\x81[\x83\x80\r\n"
                                                       "Inyou=>\r\n"
                                                       "Sign=de JA1ABC\r\n"
                                                       "SaveToFile=1\r\n"
                                                       "LoadLog=0\r\n"
                                                       "LoadPastLog=0\r\n"
                                                       "ToolBar=1\r\n"
                                                       "\r\n"
                                                       "[Comm]\r\n"
                                                       "BaudRate=9600\r\n"
                                                       "CommPort=/dev/ttyUSB0\r\n"
                                                       "RbbsCall=JA1RBS\r\n"
                                                       "AutoCallMinutes=15\r\n"
                                                       // The way to the TNC is asked for.
                                                       "Link=serial\r\n"
                                                       "AgwHost=127.0.0.1\r\n"
                                                       "AgwPort=8000\r\n"
                                                       "\r\n"
                                                       "[Font]\r\n"
                                                       "Name=Terminal\r\n"
                                                       "Size=10\r\n"
                                                       "[Other]\r\n"
                                                       "X=1\r\n"
                                                       "[Dir]\r\n"
                                                       "EditorPath=/opt/mirview/bin/mirview-edit\r\n"
                                                       "TmpDir=" +
                                                       defaultWorkDir() +
                                                       "\r\n"
                                                       "LogPath=\r\n"
                                                       "LogName=rbbs\r\n"
                                                       "UpFile=\r\n"));
        // With no list there beforehand, the file is created under this spelling.
        QCOMPARE(env->read("RoomList.txt"), kDefaultRoomList);
        QVERIFY(!flagExists());
    }

    // The page of the way to the TNC starts as the settings file has it (or with the readers'
    // defaults), and "[完了]" writes the route chosen with its fields.
    void theWayToTheTncIsAskedFor_data() {
        QTest::addColumn<QByteArray>("stored");  // the settings file there; empty: none
        QTest::addColumn<QString>("shown");      // the route, port, host and server port shown
        QTest::addColumn<QString>("route");      // the route button pressed; empty: none
        QTest::addColumn<QString>("portText");   // typed into the port field; empty: left alone
        QTest::addColumn<QString>("hostText");   // typed into the host field; empty: left alone
        QTest::addColumn<int>("serverPort");     // set on the server port; 0: left alone
        // The last line of the summary, which names the chosen route and its address.
        QTest::addColumn<QString>("summaryLine");
        QTest::addColumn<QByteArray>("comm");  // the [Comm] keys the wizard writes, in order
        // There is no settings file here, so [Comm] is written whole. RbbsCall to AutoUpload come
        // between CommPort and Link, hence the '*'.
        QTest::newRow("serial port typed")
            << QByteArray() << "serial COM1 127.0.0.1 8000"
            << ""
            << "/dev/ttyACM0"
            << "" << 0 << "シリアルポートのTNC: /dev/ttyACM0"
            << QByteArray("CommPort=/dev/ttyACM0\r\n*Link=serial\r\nAgwHost=127.0.0.1\r\nAgwPort=8000\r\n");
        // The serial port is still written when the other route is chosen: CommPort keeps its
        // default COM1, so a later change of route finds a value there.
        QTest::newRow("software TNC") << QByteArray() << "serial COM1 127.0.0.1 8000"
                                      << "LinkAgw"
                                      << ""
                                      << "192.168.0.7" << 8001 << "AGWサーバー: 192.168.0.7:8001"
                                      << QByteArray(
                                             "CommPort=COM1\r\n*Link=agw\r\nAgwHost=192.168.0.7\r\nAgwPort=8001\r\n");
        // The stored `AGW` is understood in capitals and written back as `agw`. All four keys are
        // already there and are set where they stand, so they are expected without a gap.
        QTest::newRow("from the file there")
            << QByteArray("[Comm]\r\nCommPort=/dev/ttyUSB1\r\nLink=AGW\r\nAgwHost=direwolf\r\nAgwPort=8010\r\n")
            << "agw /dev/ttyUSB1 direwolf 8010"
            << ""
            << ""
            << "" << 0 << "AGWサーバー: direwolf:8010"
            << QByteArray("CommPort=/dev/ttyUSB1\r\nLink=agw\r\nAgwHost=direwolf\r\nAgwPort=8010\r\n");
        // Link is the one key stored, so it stays first and the other three are added after it.
        // That turns round the order a fresh file has.
        QTest::newRow("back to serial")
            << QByteArray("[Comm]\r\nLink=agw\r\n") << "agw COM1 127.0.0.1 8000"
            << "LinkSerial"
            << "/dev/ttyS1"
            << "" << 0 << "シリアルポートのTNC: /dev/ttyS1"
            << QByteArray("Link=serial\r\nCommPort=/dev/ttyS1\r\nAgwHost=127.0.0.1\r\nAgwPort=8000\r\n");
    }
    void theWayToTheTncIsAskedFor() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, route);
        QFETCH(QString, portText);
        QFETCH(QString, hostText);
        QFETCH(int, serverPort);
        flag();
        // An empty column means no settings file at all, which is a different case for the wizard
        // from a file without a [Comm] section.
        if (!stored.isEmpty()) writeSettings(stored.toStdString());
        QString shown, summary;
        QStringList enabled;
        run([&](QDialog& d) {
            forwardTo(7);
            auto* agw = control<QRadioButton>(d, "LinkAgw");
            auto* serverPortBox = control<QSpinBox>(d, "AgwPort");
            shown = QStringList{agw->isChecked() ? "agw" : "serial", edit("ComPort")->text(), edit("AgwHost")->text(),
                                QString::number(serverPortBox->value())}
                        .join(u' ');
            // The route is pressed before the enabled fields are gathered below, because the
            // choice is what switches them.
            if (!route.isEmpty()) control<QRadioButton>(d, qPrintable(route))->click();
            if (!portText.isEmpty()) edit("ComPort")->setText(portText);
            if (!hostText.isEmpty()) edit("AgwHost")->setText(hostText);
            if (serverPort) serverPortBox->setValue(serverPort);
            // Gathered in this fixed order, which the expected lists further down follow.
            for (const char* name : {"ComPortList", "AgwHost", "AgwPort"}) {
                if (control<QWidget>(d, name)->isEnabled()) enabled << QString::fromUtf8(name);
            }
            next();
            summary = control<QPlainTextEdit>(d, "AllSetting")->toPlainText();
            button("FinishButton")->click();
            return d.result();
        });
        QTEST(shown, "shown");
        // Only the chosen route's fields can be used.
        const bool agwChosen = summary.section(u'\n', -1).startsWith(QStringLiteral("AGW"));
        // The route is read from the summary's last line, so rows that keep the stored route need
        // no column for it. The test thereby also ties the enabled fields to what the summary
        // says.
        QCOMPARE(enabled, agwChosen ? (QStringList{"AgwHost", "AgwPort"}) : QStringList{"ComPortList"});
        QTEST(summary.section(u'\n', -1), "summaryLine");
        QCOMPARE(summary.section(u'\n', -2, -2), QStringLiteral("●TNCへの接続"));
        // The keys stand in the file in this order (a '*' marks where others may come between).
        QFETCH(QByteArray, comm);
        const std::string settings = env->read("MIRVIEW.INI");
        // The search starts at the section's heading, so that a key of the same name in an earlier
        // section cannot match.
        std::size_t at = settings.find("[Comm]\r\n");
        QVERIFY2(at != std::string::npos, settings.c_str());
        // Each part has to stand as one unbroken run, and the next one is searched for only after
        // it. For the first row, `CommPort=/dev/ttyACM0` is found first, and then Link, AgwHost
        // and AgwPort directly after one another somewhere below it.
        for (QByteArray part : comm.split('*')) {
            const std::size_t found = settings.find(part.toStdString(), at);
            QVERIFY2(found != std::string::npos,
                     qPrintable(QString::fromLatin1(part) + u'\n' + QString::fromStdString(settings)));
            at = found + part.size();
        }
    }

    // The page's fields have labels that are their buddies, names a screen reader says and
    // places in the keyboard's order, route by route.
    void theWayToTheTncIsLabelledAndInTheTabOrder() {
        // The wizard is not started here; its controls, labels and tab order are there once it is
        // built.
        for (const char* name : {"ComPortList", "AgwHost", "AgwPort"}) {
            QWidget* field = control<QWidget>(*wizard, name);
            QLabel* label = nullptr;
            for (QLabel* candidate : wizard->findChildren<QLabel*>()) {
                if (candidate->buddy() == field) label = candidate;
            }
            // The '&' marks the label's shortcut letter, which moves the focus to the buddy. A
            // field without a label fails here too, since the null pointer is tested first.
            QVERIFY2(label && label->text().contains(u'&'), name);
            QVERIFY2(!field->accessibleName().isEmpty(), name);
        }
        QCOMPARE(control<QRadioButton>(*wizard, "LinkSerial")->text(), QStringLiteral("シリアルポートのTNC"));
        QCOMPARE(control<QRadioButton>(*wizard, "LinkAgw")->text(), QStringLiteral("AGWサーバー (ソフトウェアTNC)"));
        const QStringList wanted{"LinkSerial", "ComPort", "LinkAgw", "AgwHost", "AgwPort", "NextButton7"};
        QStringList order;
        QWidget* at = control<QWidget>(*wizard, "LinkSerial");
        // The focus chain is a ring, so without a limit the walk would circle for ever if a wanted
        // control were missing. It stops after 100 steps, and the comparison then shows what was
        // found.
        for (int steps = 0; steps < 100 && order.size() < wanted.size(); ++steps, at = at->nextInFocusChain()) {
            // A spin box has a line edit inside it that stands in the chain itself. That is
            // counted as its spin box, and the check for names already listed keeps the two from
            // appearing twice.
            QWidget* named = qobject_cast<QAbstractSpinBox*>(at->parentWidget()) ? at->parentWidget() : at;
            if (wanted.contains(named->objectName()) && !order.contains(named->objectName()))
                order << named->objectName();
        }
        QCOMPARE(order, wanted);
    }

    // Without a callsign the wizard says why and shows the callsign page, whether it is left
    // with "次へ" or the callsign is gone by "[完了]"; nothing is written until one is given.
    void anEmptyCallsignIsRefused_data() {
        QTest::addColumn<QString>("callsign");
        QTest::addColumn<bool>("atFinish");
        QTest::newRow("next on its page") << "" << false;
        QTest::newRow("blanks only") << "  " << false;
        // Here the callsign page is passed properly and its field is emptied from the last page,
        // so the check at the finish has to catch it.
        QTest::newRow("cleared before finishing") << "" << true;
    }
    void anEmptyCallsignIsRefused() {
        QFETCH(QString, callsign);
        QFETCH(bool, atFinish);
        flag();
        // The starting values are ones the checks below reject, so the test fails if the step
        // never runs.
        int refusedOn = 0;
        QWidget* focused = nullptr;
        bool writtenWhenRefused = true;
        run([&](QDialog& d) {
            next();
            if (atFinish) {
                // forwardTo() types a callsign on page 2 to get past it; the line after it takes
                // that away again while page 8 is shown.
                forwardTo(8);
                edit("Edit5")->setText(callsign);
                button("FinishButton")->click();
            } else {
                edit("Edit5")->setText(callsign);
                next();
            }
            // Page, focus and files are noted while the wizard is still open, because the same
            // step then goes on to finish and changes all three.
            refusedOn = page();
            focused = d.focusWidget();
            writtenWhenRefused =
                existsNoCase(env->dir.file("MIRVIEW.INI")) || existsNoCase(env->dir.file("RoomList.txt"));
            // With a callsign it goes on to the end.
            edit("Edit5")->setText(QStringLiteral("JA1ABC"));
            // From page 2 this runs through to the end, which shows that a refusal leaves the
            // wizard usable.
            forwardTo(8);
            button("FinishButton")->click();
            return d.result();
        });
        // The list has exactly one entry, so the second attempt, made with a callsign, must not
        // bring the message up again.
        QCOMPARE(env->prompter.texts(QStringLiteral("message")),
                 QStringList{QStringLiteral("コールサインが入力されていません。\n"
                                            "コールサインは、あなた宛のメールを見分けるために使います。"
                                            "コールサインを入力して下さい。")});
        QCOMPARE(env->prompter.asked.back().caption, QStringLiteral("ミルカログビュワーのセットアップウィザード"));
        QCOMPARE(refusedOn, 2);
        // The pointer is still valid, since the wizard lives until cleanup().
        QCOMPARE(focused, static_cast<QWidget*>(edit("Edit5")));
        QVERIFY(!writtenWhenRefused);
        QVERIFY(env->read("MIRVIEW.INI").find("CallSign=JA1ABC\r\n") != std::string::npos);
    }

    // A directory button opens the picker at the directory its field names, when there is one.
    void directoryButtonsOpenThePickerAtTheFieldsDirectory() {
        const QString dir = QString::fromStdString(env->dir.path());
        QDir().mkpath(dir + QStringLiteral("logs"));
        // The picker starts elsewhere, so that finding it at logs can only come from the field.
        picker->setDirectory(dir);
        QStringList openedAt;
        // Notes where the picker stands when it is shown, then cancels, so that the fields keep
        // their text.
        auto record = [&](QDialog& d) {
            openedAt << static_cast<DirectoryPicker&>(d).directory();
            return int(QDialog::Rejected);
        };
        edit("Edit8")->setText(dir + QStringLiteral("logs/"));
        env->prompter.dialogs.push_back(record);
        button("SpeedButton7")->click();
        // This directory was never made, so the picker is not moved and opens where the first
        // button left it. That is why logs is expected twice. The separator at the end of the
        // field does not appear in the picker's path.
        edit("Edit9")->setText(dir + QStringLiteral("missing/"));
        env->prompter.dialogs.push_back(record);
        button("SpeedButton8")->click();
        QCOMPARE(openedAt, (QStringList{dir + QStringLiteral("logs"), dir + QStringLiteral("logs")}));
    }

    void closeBoxWritesNothingAndDeletesTheFlag() {
        flag();
        const std::string settings = "[Data]\r\nCallSign=OLD\r\n";
        writeSettings(settings);
        // A callsign is typed before closing, so there is a change that could wrongly be saved.
        run([&](QDialog& d) {
            next();
            edit("Edit5")->setText(QStringLiteral("JA1ABC"));
            next();
            // QDialog turns a close into a rejection only while it is visible, so it has to be
            // shown first for the close to take the same path as the title bar's button.
            d.show();
            d.close();
            return d.result();
        });
        // The old callsign still stands: closing discards JA1ABC without touching the file.
        QCOMPARE(env->read("MIRVIEW.INI"), settings);
        QVERIFY(!std::filesystem::exists(env->dir.file("RoomList.txt")));
        QVERIFY(!flagExists());
    }

    void roomListFromAFileKeepsItsBytes() {
        // The byte 0x81 opens a two-byte character but a CR follows, so this is not valid code
        // page 932 text. Decoding and encoding it again could change it; a copy of the raw bytes
        // does not.
        const std::string rom = "SALON \xff\x81\r\nINFO\r\n";
        writeFileAtomic(env->dir.file("my.rom"), rom);
        flag();
        // The answer to the file dialog, queued before Button24 opens it.
        env->prompter.files.push_back(QString::fromStdString(env->dir.file("my.rom")));
        run([&](QDialog& d) {
            forwardTo(6);
            button("Button24")->click();
            next();
            button("FinishButton")->click();
            return d.result();
        });
        // The file dialog opens in the program directory, which is the temporary one here.
        QCOMPARE(env->prompter.lastFileChoice.initialDir, QString::fromStdString(env->dir.path()));
        QCOMPARE(env->prompter.lastFileChoice.filter, QStringLiteral("ルーム定義ファイル|*.rom;*.ROM"));
        QCOMPARE(env->read("RoomList.txt"), rom);
    }

    void filesThatCannotBeWrittenKeepTheWizardOpen_data() {
        QTest::addColumn<QString>("blocked");
        QTest::newRow("room list") << "RoomList.txt";
        QTest::newRow("settings file") << "MIRVIEW.INI";
    }
    void filesThatCannotBeWrittenKeepTheWizardOpen() {
        QFETCH(QString, blocked);
        flag();
        // A directory with the file's name stands in the way, so writing the file fails whatever
        // rights the test runs with.
        std::filesystem::create_directory(env->dir.file(blocked.toStdString()));
        bool stayedOnLastPage = false;
        run([&](QDialog& d) {
            forwardTo(8);
            button("FinishButton")->click();
            // Rejected is 0, which is also the result of a dialog that has not been finished.
            // Together with page 8 it shows that the button neither accepted the wizard nor moved
            // it.
            stayedOnLastPage = d.result() == QDialog::Rejected && page() == 8;
            return d.result();
        });
        QVERIFY(stayedOnLastPage);
        const QStringList errors = env->prompter.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(blocked), qPrintable(errors[0]));
        // The room list is written before the settings. When it fails, the settings file is not
        // begun; when the settings fail, the new room list is already in place and stays.
        if (blocked == QStringLiteral("RoomList.txt")) {
            QCOMPARE(env->read("MIRVIEW.INI"), std::string("<missing>"));
        } else {
            QCOMPARE(env->read("RoomList.txt"), kDefaultRoomList);
        }
        // The flag goes even though saving failed, so the wizard does not come up by itself at the
        // next start.
        QVERIFY(!flagExists());
    }

    void textCodePage932CannotHoldIsRefused() {
        flag();
        run([&](QDialog& d) {
            next();
            edit("Edit5")->setText(QStringLiteral("JA\u00e91"));
            // Six steps lead from page 2 to page 8, so the callsign page lets this text through
            // and the refusal comes at the finish.
            for (int i = 0; i < 6; ++i) next();
            button("FinishButton")->click();
            return d.result();
        });
        // The message names both the field and the character that cannot be stored.
        QCOMPARE(env->prompter.texts(QStringLiteral("message")),
                 QStringList{cannotEncodeMessage(QStringLiteral("コールサイン"), QStringLiteral("\u00e9"))});
        // Neither file is there, so the text is checked before the first write.
        QCOMPARE(env->read("MIRVIEW.INI"), std::string("<missing>"));
        QCOMPARE(env->read("RoomList.txt"), std::string("<missing>"));
    }

    // On each page Enter presses its forward button, the only default one, and the keyboard
    // starts in the page's first field.
    void eachPageGoesForwardOnEnterFromItsFirstField() {
        flag();
        QStringList defaults, focused;
        run([&](QDialog& d) {
            for (int number = 1; number <= 8; ++number) {
                QStringList isDefault;
                // Searches the buttons of all pages, hidden ones included. Two default buttons at
                // once would be joined as `NextButton1,NextButton2` and fail the comparison.
                for (QPushButton* b : d.findChildren<QPushButton*>()) {
                    if (b->isDefault()) isDefault << b->objectName();
                }
                defaults << isDefault.join(u',');
                focused << (d.focusWidget() ? d.focusWidget()->objectName() : QString());
                // Moves on only after the focus was noted; on page 2 forwardTo() also types the
                // callsign needed to leave it.
                if (number < 8) forwardTo(number + 1);
            }
            return int(QDialog::Rejected);
        });
        QCOMPARE(defaults, (QStringList{"NextButton1", "NextButton2", "NextButton3", "NextButton4", "NextButton5",
                                        "NextButton6", "NextButton7", "FinishButton"}));
        // Page 1 has nothing to fill in, so its forward button has the focus.
        QCOMPARE(focused, (QStringList{"NextButton1", "Edit5", "Edit6", "Edit8", "Edit9", "Memo12", "LinkSerial",
                                       "AllSetting"}));
    }

    void pagesCarryTheirTexts() {
        // Seven pages have a help text; the eighth has Label1 and Label2 instead, which are
        // checked below.
        for (int number = 1; number <= 7; ++number) {
            const QString help = control<QLabel>(*wizard, qPrintable(QStringLiteral("HelpText%1").arg(number)))->text();
            // Each paragraph has to start with the full-width space U+3000 used as an indent. An
            // empty line in a help text would fail as well.
            for (const QString& paragraph : help.split(u'\n'))
                QVERIFY2(paragraph.startsWith(u'\u3000'), qPrintable(paragraph));
        }
        QCOMPARE(control<QLabel>(*wizard, "Label1")->text(),
                 QStringLiteral("以上でログビュワーの設定が完了しました。"));
        QCOMPARE(control<QLabel>(*wizard, "Label2")->text(),
                 QStringLiteral("　全ての設定を確認したら、右下の完了を押して下さい。設定に問題があるようならば、戻るを"
                                "押して設定し直して下さい。"));
        QCOMPARE(button("FinishButton")->text(), QStringLiteral("[完了]"));
        QCOMPARE(button("BackButton2")->text(), QStringLiteral("戻る"));
        QCOMPARE(button("NextButton1")->text(), QStringLiteral("次へ"));
        // The first page has nothing to go back to. findChild() is called directly because
        // control() would end the program when the button is missing.
        QVERIFY(!wizard->findChild<QPushButton*>(QStringLiteral("BackButton1")));
    }

private:
    // Takes raw bytes, so callers give CRLF and code page 932 text themselves.
    void writeSettings(const std::string& content) { writeFileAtomic(env->dir.file("MIRVIEW.INI"), content); }
};

// Supplies main() with the application object the widgets need. The class with Q_OBJECT is defined
// in this source file, so its moc output has to be included after it.
QTEST_MAIN(WizardTest)
#include "SetupWizardTest.moc"
