// The settings dialog driven as the user drives it: what each opening shows from the file, the
// sliders, the directory and file buttons, confirming and cancelling, the live fields, and the
// files that cannot be written. The directory picker is tested at the end.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <filesystem>

#include "core/settings/SideFiles.h"
#include "tests/ui/settings/SettingsParts.h"
#include "ui/common/QtText.h"
#include "ui/settings/DirectoryPicker.h"
#include "ui/settings/SettingsDialog.h"

using namespace mirview;
using namespace std::string_literals;
using test::control;

// Drives a settings dialog through its widgets, as a user would, and checks what reaches the
// files, the live settings and the program state. A fresh set of parts, a picker and a dialog are
// built for each test, and the dialog has done its first load before the test body runs. Modal
// windows are answered by handlers queued in the prompter, so a handler must be queued before the
// call that opens its window. Expected file contents are compared as raw bytes, with CRLF line
// ends and Shift-JIS text.
class SettingsDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsParts> env;
    // The dialog works on this same picker object: a test can move the picker after the dialog is
    // built and the dialog's buttons see it. The picker is therefore declared before the dialog,
    // so that it is also destroyed after it.
    std::unique_ptr<DirectoryPicker> picker;
    std::unique_ptr<SettingsDialog> dialog;

    // The first load happens here, before the test has written any file. A test that calls
    // writeSettings sees its values in the fields only after openSettings, which reads the file
    // again.
    void create() {
        picker = std::make_unique<DirectoryPicker>();
        dialog = std::make_unique<SettingsDialog>(env->parts, *picker, env->live);
        dialog->loadAtStart();
    }
    // These helpers look a control up by its object name on each call, so renaming a control in
    // the dialog breaks the tests that use the old name. They go through the member dialog and do
    // not reach a second dialog built inside a test.
    QLineEdit* edit(const char* name) { return control<QLineEdit>(*dialog, name); }
    QCheckBox* box(const char* name) { return control<QCheckBox>(*dialog, name); }
    QSlider* slider(const char* name) { return control<QSlider>(*dialog, name); }
    QPushButton* button(const char* name) { return control<QPushButton>(*dialog, name); }
    QPlainTextEdit* rooms() { return control<QPlainTextEdit>(*dialog, "RoomList"); }

    // Opens the dialog; `step` acts on it while it is shown, then "完了" is pressed.
    void openAndConfirm(const std::function<void()>& step = [] {}) {
        // The prompter runs this handler in place of a modal loop and takes the returned number as
        // the dialog's result. Returning d.result() passes on what the button did: Accepted when
        // the confirm went through, Rejected when the dialog refused it.
        env->prompter.dialogs.push_back([this, step](QDialog& d) {
            step();
            button("OkButton")->click();
            return d.result();
        });
        // Runs the queued handler before it returns, so the code after openAndConfirm can look at
        // the written files and the applied state at once.
        dialog->openSettings();
    }
    // Replaces the whole settings file with exactly these bytes. The caller supplies the section
    // header and the CRLF line ends itself.
    void writeSettings(const std::string& content) { writeFileAtomic(env->dir.file("MIRVIEW.INI"), content); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // files, state or queued answers left by another.
    void init() {
        env = std::make_unique<test::SettingsParts>();
        create();
    }
    // Tears down in the reverse order of use: the dialog refers to the picker and to the parts in
    // env, so it has to go first.
    void cleanup() {
        dialog.reset();
        picker.reset();
        env.reset();
    }

    void showsItsPagesCaptionsAndLimits() {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("設定"));
        auto* pages = control<QTabWidget>(*dialog, "TabbedNotebook1");
        QCOMPARE(pages->count(), 4);
        // The position in this list is the page index. Tests that turn to the communication page
        // or check that it is shown use index 3, so reordering the pages affects them too.
        const QStringList names{QStringLiteral("設定１"), QStringLiteral("設定２"), QStringLiteral("ルーム設定"),
                                QStringLiteral("通信設定")};
        for (int i = 0; i < 4; ++i) QCOMPARE(pages->tabText(i), names[i]);
        QCOMPARE(button("OkButton")->text(), QStringLiteral("完了"));
        QCOMPARE(button("CancelButton")->text(), QStringLiteral("取り消し"));
        QCOMPARE(edit("CallSign")->maxLength(), 6);
        QCOMPARE(edit("logname")->maxLength(), 4);
        QCOMPARE(edit("RbbsCall")->maxLength(), 9);
        QCOMPARE(edit("logname")->toolTip(), QStringLiteral("四文字以内の識別子を入力"));
        QCOMPARE(edit("Upload")->toolTip(), QStringLiteral("最後に'/'をつける"));
        // The speed field takes no typing, so the user changes it through the slider alone. The
        // port field stays editable because it must accept names the slider has no position for,
        // such as a device path.
        QVERIFY(edit("Baudrate")->isReadOnly());
        QVERIFY(!edit("ComPort")->isReadOnly());
        QCOMPARE(box("CheckBox1")->text(), QStringLiteral("起動時に過去のログを読み出す"));
        QCOMPARE(box("CheckBox3")->text(), QStringLiteral("読み込んだログをファイルに保存"));
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("   [MAIL]     : あなた宛のE-Mail が届きます."));
    }

    // Looks at the dialog as create() leaves it, with neither a settings file nor a room list on
    // disk and without an opening in between.
    void creationWithoutFilesGivesTheReadersDefaults() {
        QCOMPARE(edit("CallSign")->text(), QStringLiteral("******"));
        QCOMPARE(edit("Sign")->text(), QStringLiteral("de ******"));
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("Log0820.LOG"));
        QCOMPARE(edit("EditorPath")->text(), QStringLiteral("/opt/mirview/bin/mirview-edit"));
        QCOMPARE(env->live.tmpDir, defaultWorkDir());
        QCOMPARE(env->live.inyou, Bytes(">"));
        QCOMPARE(env->live.sign, Bytes("de ******"));
        QCOMPARE(rooms()->toPlainText(), QStringLiteral("ルームリストが開けません"));
        // The call fields hold their first texts until the first opening, and so do the live ones.
        const CallSettings& call = env->live.call;
        QCOMPARE(call.boardCall, Bytes());
        // Joins four fields into one comparison: "RN0" + "N1" + "B" + "SALON>" gives
        // "RN0N1BSALON>". A wrong value in any one of them changes the joined text.
        QCOMPARE(call.readNew + call.listNew + call.quit + call.prompt, Bytes("RN0N1BSALON>"));
        // The later ones start at the readers' defaults, never at zero.
        QCOMPARE(call.link + " " + call.agwHost + " " + call.connectedNotice + " " + call.disconnectCommand,
                 Bytes("serial 127.0.0.1 *** CONNECTED to D"));
        // In order: server port 8000, radio port 0, connect limit 120 and silence limit 300. The
        // lists are in an extra pair of parentheses because the macro would otherwise split its
        // arguments at the commas inside the braces.
        QCOMPARE((QList<int>{call.agwPort, call.agwRadioPort, call.connectTimeout, call.silenceTimeout}),
                 (QList<int>{8000, 0, 120, 300}));
        QCOMPARE(edit("Baudrate")->text(), QStringLiteral("9600"));
        // Position 5 stands for 19200 once the slider is moved, while the field still reads 9600,
        // which is position 4. The first text and the first position are independent of each other
        // until a known speed is loaded or the slider moves.
        QCOMPARE(slider("BaudTrack")->value(), 5);
        QCOMPARE(edit("ComPort")->text(), QStringLiteral("COM1"));
    }

    void openingShowsTheStoredSpeedAndPort_data() {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baudShown");
        QTest::addColumn<int>("baudPosition");
        QTest::addColumn<int>("portPosition");
        // The text expected in the file after confirming. It spans two lines, so it also pins that
        // CommPort directly follows BaudRate.
        QTest::addColumn<QString>("stored");
        // An unknown speed leaves the field and slider alone (here their first texts).
        QTest::newRow("38400, COM7") << "38400"
                                     << "COM7"
                                     << "9600" << 5 << 4 << "BaudRate=9600\r\nCommPort=COM7\r\n";
        // Speeds may be stored in hexadecimal: 0x2580 is 8192 + 1280 + 128 = 9600, which puts the
        // slider at 4. It is written back in decimal.
        QTest::newRow("0x2580, COM2") << "0x2580"
                                      << "COM2"
                                      << "9600" << 4 << 2 << "BaudRate=9600\r\nCommPort=COM2\r\n";
        // A port that is not a COM name puts the slider at 1 without rewriting the field to COM1,
        // so the device path survives a confirm.
        QTest::newRow("1200, device path") << "1200"
                                           << "/dev/ttyUSB0"
                                           << "1200" << 1 << 1 << "BaudRate=1200\r\nCommPort=/dev/ttyUSB0\r\n";
    }
    void openingShowsTheStoredSpeedAndPort() {
        QFETCH(QString, baud);
        QFETCH(QString, port);
        writeSettings("[Comm]\r\nBaudRate=" + baud.toStdString() + "\r\nCommPort=" + port.toStdString() + "\r\n");
        openAndConfirm([&] {
            // QTEST compares with the named column of the current row, which is why the shown text
            // and the positions are not fetched above.
            QTEST(edit("Baudrate")->text(), "baudShown");
            QTEST(slider("BaudTrack")->value(), "baudPosition");
            QCOMPARE(edit("ComPort")->text(), port);
            QTEST(slider("ComTrack")->value(), "portPosition");
        });
        QFETCH(QString, stored);
        QVERIFY2(QString::fromStdString(env->read("MIRVIEW.INI")).contains(stored), env->read("MIRVIEW.INI").c_str());
    }

    void movingTheSlidersRewritesTheirFields() {
        writeSettings("[Comm]\r\nCommPort=COM7\r\n");
        openAndConfirm([&] {
            slider("ComTrack")->setValue(2);
            QCOMPARE(edit("ComPort")->text(), QStringLiteral("COM2"));
            // A slider reports only a real change of value. Going to 1 first makes the later move
            // to 5 a change whatever position the opening left, so the field is sure to be
            // rewritten to 19200.
            slider("BaudTrack")->setValue(1);
            QCOMPARE(edit("Baudrate")->text(), QStringLiteral("1200"));
            slider("BaudTrack")->setValue(5);
            QCOMPARE(edit("Baudrate")->text(), QStringLiteral("19200"));
        });
        const QString settings = QString::fromStdString(env->read("MIRVIEW.INI"));
        QVERIFY(settings.contains(QStringLiteral("CommPort=COM2\r\n")));
        QVERIFY(settings.contains(QStringLiteral("BaudRate=19200\r\n")));
    }

    // The port field is labelled, shows a by-id device name whole, and offers the devices
    // present while still taking any name typed.
    void portFieldOffersTheSerialDevicesPresent() {
        // Stands in for the system's device directory, so the result does not depend on the
        // hardware of the machine running the test. The nodes are plain empty files.
        test::TempDir dev;
        for (const char* node : {"ttyUSB0", "ttyS0", "ttyS1", "tty0"}) writeFileAtomic(dev.file(node), "");
        std::filesystem::create_directories(dev.file("serial/by-id"));
        // The link target is relative to the link's own directory: two levels up from serial/by-id
        // is the root of the temporary directory, where ttyUSB0 lies.
        std::filesystem::create_symlink("../../ttyUSB0", dev.file("serial/by-id/usb-FTDI_FT232R-if00-port0"));
        // Has to come before the opening, since that is when the list of devices is gathered.
        dialog->setDeviceDirectory(dev.path());
        writeSettings("[Comm]\r\nCommPort=COM3\r\n");
        const QString root = QString::fromStdString(dev.path());
        QStringList offered;
        openAndConfirm([&] {
            auto* list = control<QComboBox>(*dialog, "ComPortList");
            // A failed QCOMPARE or QVERIFY returns from the function it stands in. The inner
            // lambda confines that return, so the offered names are still collected and an entry
            // still chosen after a failure.
            [&] {
                QVERIFY(list->isEditable());
                // The field named ComPort is the combo box's own line edit, so what the other
                // tests type into or read from ComPort is the text of the list.
                QCOMPARE(list->lineEdit(), edit("ComPort"));
                QCOMPARE(edit("ComPort")->text(), QStringLiteral("COM3"));
                QLabel* label = control<QLabel>(*dialog, "ComPortLabel");
                QCOMPARE(label->text(), QStringLiteral("ポート"));
                QCOMPARE(label->buddy(), list);
                // The widths are settled by the layout, so the page has to be the current one and
                // the dialog shown before the field can be measured against the long name.
                control<QTabWidget>(*dialog, "TabbedNotebook1")->setCurrentIndex(3);
                dialog->show();
                const QString longName =
                    QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
                QVERIFY(edit("ComPort")->width() >= edit("ComPort")->fontMetrics().horizontalAdvance(longName));
            }();
            for (int i = 0; i < list->count(); ++i) offered << list->itemText(i);
            list->setCurrentIndex(1);  // chosen from the list
        });
        // By-id names come first, then ttyUSB, then ttyS. The linked device appears under both of
        // its names, and tty0 is not offered. Index 1 is therefore ttyUSB0, the entry chosen above
        // and expected in the file below.
        QCOMPARE(offered, (QStringList{root + "serial/by-id/usb-FTDI_FT232R-if00-port0", root + "ttyUSB0",
                                       root + "ttyS0", root + "ttyS1"}));
        QVERIFY(QString::fromStdString(env->read("MIRVIEW.INI")).contains("CommPort=" + root + "ttyUSB0\r\n"));

        // A device plugged in later is offered at the next opening.
        writeFileAtomic(dev.file("ttyACM0"), "");
        openAndConfirm([&] {
            auto* list = control<QComboBox>(*dialog, "ComPortList");
            // ttyACM0 goes in after the by-id name (0) and ttyUSB0 (1) and before the ttyS ports,
            // so its index is 2. Refilling the list must not disturb the stored port shown in the
            // field.
            QCOMPARE(list->findText(root + "ttyACM0"), 2);
            QCOMPARE(edit("ComPort")->text(), root + "ttyUSB0");
        });
    }

    // Works without an opening: changing the text is enough to rebuild the sample. Only the front
    // part follows the field; with the starting name the same sample reads Log0820.LOG.
    void theLogNameShowsTheSampleDailyLogName() {
        edit("logname")->setText(QStringLiteral("rbbs"));
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("rbbs0820.LOG"));
    }

    void directoryButtonsEndTheFieldWithASeparator_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("chosen");  // empty: the picker is cancelled
        QTest::addColumn<QString>("after");
        // The separator is added whether or not a directory was chosen, so cancelling on an empty
        // field turns it into "/".
        QTest::newRow("cancelled on an empty field") << "Upload"
                                                     << ""
                                                     << ""
                                                     << "/";
        QTest::newRow("cancelled keeps the text") << "logpath"
                                                  << "/var/log"
                                                  << ""
                                                  << "/var/log/";
        QTest::newRow("chosen directory") << "tmpdir"
                                          << ""
                                          << "/srv/rbbs"
                                          << "/srv/rbbs/";
        // The root already ends with the separator, so the result is "/" and not "//". The earlier
        // text "x/" is replaced, not extended.
        QTest::newRow("chosen root") << "Upload"
                                     << "x/"
                                     << "/"
                                     << "/";
    }
    void directoryButtonsEndTheFieldWithASeparator() {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, chosen);
        const QHash<QString, const char*> buttons{
            {"Upload", "SpeedButton1"}, {"logpath", "SpeedButton2"}, {"tmpdir", "SpeedButton3"}};
        // The byte array made by toUtf8() lives until the end of the whole statement, long enough
        // for the lookup. Keeping its pointer in a variable for later use would leave it dangling.
        edit(field.toUtf8().constData())->setText(before);
        // The captures by reference are sound because click() runs the handler before it returns,
        // while the fetched values are still in scope.
        env->prompter.dialogs.push_back([&](QDialog& d) {
            if (chosen.isEmpty()) return int(QDialog::Rejected);
            // The button hands the prompter the directory picker itself, which is what makes this
            // cast valid. Moving it here plays the user's choice in the tree.
            static_cast<DirectoryPicker&>(d).setDirectory(chosen);
            return int(QDialog::Accepted);
        });
        button(buttons.value(field))->click();
        QCOMPARE(env->prompter.asked.back().text, QStringLiteral("Directory選択"));
        QTEST(edit(field.toUtf8().constData())->text(), "after");
    }

    void editorButtonTakesTheChosenProgram() {
        // File choices have a queue of their own, separate from the one for dialogs. The entry is
        // the path the user is taken to have picked.
        env->prompter.files.push_back(QStringLiteral("/usr/bin/vi"));
        button("SpeedButton4")->click();
        QCOMPARE(edit("EditorPath")->text(), QStringLiteral("/usr/bin/vi"));
        QVERIFY(env->prompter.lastFileChoice.mustExist);
        // The filter is a run of caption and pattern pairs separated by bars; here one pair that
        // lets any file through.
        QCOMPARE(env->prompter.lastFileChoice.filter, QStringLiteral("全てのファイル|*"));
    }

    void confirmWritesEveryKeyInOrderAndApplies() {
        // The toolbar and the callsign start out different from what will be confirmed, so the
        // checks at the end show that confirming applied them.
        env->parts.showToolbar(false);
        env->state.userCall = "JA1+++";
        openAndConfirm([&] {
            edit("CallSign")->setText(QStringLiteral("JA1ABC"));
            edit("Sign")->setText(QStringLiteral("de JA1ABC ﾃｽﾄ"));
            edit("logname")->setText(QStringLiteral("rbbs"));
            edit("EditorPath")->setText(QStringLiteral("/usr/bin/mirview-edit"));
            edit("tmpdir")->setText(QStringLiteral("/tmp/w/"));
            edit("logpath")->setText(QStringLiteral("/l/"));
            edit("Upload")->setText(QStringLiteral("/u/"));
            // The box numbers do not follow the order of the keys: box 1 is LoadPastLog, box 2
            // LoadLog, box 3 SaveToFile and box 4 ToolBar.
            box("CheckBox1")->setChecked(true);  // past log at start
            box("CheckBox2")->setChecked(false);
            box("CheckBox3")->setChecked(false);
            box("CheckBox4")->setChecked(true);
            // Position 2 is 2400 and position 3 is COM3. The text fields are not typed into, so
            // the file shows that the sliders alone set both keys.
            slider("BaudTrack")->setValue(2);
            slider("ComTrack")->setValue(3);
            edit("RbbsCall")->setText(QStringLiteral("JA1YYY-1"));
            edit("waitst")->setText(QStringLiteral("ROOM>"));
            rooms()->setPlainText(QStringLiteral("  1. SALON    : ﾃｽﾄ\nINFO"));
        });
        // Comparing the whole file pins the order of sections and keys and the line ends, and
        // shows that keys the test did not touch, such as Inyou, are written as well. The
        // half-width ﾃｽﾄ becomes the three single bytes C3 BD C4.
        QCOMPARE(env->read("MIRVIEW.INI"), std::string("[Data]\r\n"
                                                       "CallSign=JA1ABC\r\n"
                                                       "Inyou=>\r\n"
                                                       "Sign=de JA1ABC \xc3\xbd\xc4\r\n"
                                                       "SaveToFile=0\r\n"
                                                       "LoadLog=0\r\n"
                                                       "LoadPastLog=1\r\n"
                                                       "LoadCalls=1\r\n"
                                                       "ToolBar=1\r\n"
                                                       "[Dir]\r\n"
                                                       "LogName=rbbs\r\n"
                                                       "EditorPath=/usr/bin/mirview-edit\r\n"
                                                       "TmpDir=/tmp/w/\r\n"
                                                       "LogPath=/l/\r\n"
                                                       "UpFile=/u/\r\n"
                                                       "[Comm]\r\n"
                                                       "BaudRate=2400\r\n"
                                                       "CommPort=COM3\r\n"
                                                       "RbbsCall=JA1YYY-1\r\n"
                                                       "AllReadCommand=RN0\r\n"
                                                       "WaitForString=ROOM>\r\n"
                                                       "NewReadString=N1\r\n"
                                                       "QuitRBBS=B\r\n"
                                                       // The later keys follow, with the readers' defaults.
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
        // The memo separates lines with a bare line feed. On writing, each becomes CRLF, and the
        // last line gets one too, although the memo text ended without it.
        QCOMPARE(env->read("RoomList.TXT"), std::string("  1. SALON    : \xc3\xbd\xc4\r\nINFO\r\n"));
        QCOMPARE(env->state.userCall, Bytes("JA1ABC"));
        QVERIFY(env->state.loadPastLog);
        QVERIFY(!env->state.saveToFile);
        QVERIFY(!env->state.loadLog);
        QVERIFY(env->parts.toolbarShown());
        // isVisibleTo tells whether the toolbar would be seen if the window were, so the check
        // does not depend on the window being on the screen.
        QVERIFY(env->toolbar.isVisibleTo(&env->window));
        QCOMPARE(env->live.sign, Bytes("de JA1ABC \xc3\xbd\xc4"));
    }

    // Each later control shows its key as stored, or the reader's default when the key is
    // missing, and "完了" writes what it shows: as it was when left alone, or as changed.
    void laterControlsShowAndWriteTheirKeys_data() {
        // The name of the control, which is also the name of its key except for the two route
        // buttons: LinkAgw and LinkSerial both stand for the key Link.
        QTest::addColumn<QString>("controlName");
        QTest::addColumn<QByteArray>("stored");  // the file's line; empty: no such key
        QTest::addColumn<QString>("shown");      // text, number, or "on"/"off"
        QTest::addColumn<QString>("changeTo");   // empty: left alone
        QTest::addColumn<QByteArray>("written");
        const QByteArray none;
        QTest::newRow("host") << "AgwHost" << QByteArray("AgwHost=192.168.1.5") << "192.168.1.5"
                              << "ham-pc.local" << QByteArray("AgwHost=ham-pc.local");
        QTest::newRow("host default") << "AgwHost" << none << "127.0.0.1"
                                      << "" << QByteArray("AgwHost=127.0.0.1");
        QTest::newRow("server port") << "AgwPort" << QByteArray("AgwPort=8001") << "8001"
                                     << "8010" << QByteArray("AgwPort=8010");
        QTest::newRow("server port default") << "AgwPort" << none << "8000"
                                             << "" << QByteArray("AgwPort=8000");
        QTest::newRow("radio port") << "AgwRadioPort" << QByteArray("AgwRadioPort=1") << "1"
                                    << "2" << QByteArray("AgwRadioPort=2");
        QTest::newRow("digipeaters") << "Via" << QByteArray("Via=JA1DIG-1,JA2DIG") << "JA1DIG-1,JA2DIG"
                                     << "JA1ABC, JA2XYZ-3" << QByteArray("Via=JA1ABC, JA2XYZ-3");
        // 90 DA 91 B1 is 接続 in Shift-JIS. The field shows the decoded text, and the file must get
        // the same four bytes back, not UTF-8.
        QTest::newRow("connected notice, Shift-JIS kept")
            << "ConnectedString" << QByteArray("ConnectedString=\x90\xda\x91\xb1") << "接続"
            << "" << QByteArray("ConnectedString=\x90\xda\x91\xb1");
        QTest::newRow("connected notice default") << "ConnectedString" << none << "*** CONNECTED to"
                                                  << "Connected to" << QByteArray("ConnectedString=Connected to");
        QTest::newRow("disconnect command") << "DisconnectCommand" << QByteArray("DisconnectCommand=DISC") << "DISC"
                                            << "D" << QByteArray("DisconnectCommand=D");
        QTest::newRow("set-up commands") << "TncInit" << none << ""
                                         << "8BITCONV ON;MYCALL JA1ABC"
                                         << QByteArray("TncInit=8BITCONV ON;MYCALL JA1ABC");
        QTest::newRow("connect limit") << "ConnectTimeout" << QByteArray("ConnectTimeout=60") << "60"
                                       << "0" << QByteArray("ConnectTimeout=0");
        QTest::newRow("connect limit default") << "ConnectTimeout" << none << "120"
                                               << "" << QByteArray("ConnectTimeout=120");
        // 0 and 86400 are the two ends of the spin box's range, so this row shows that both a
        // stored 0 and the highest value pass through unclamped.
        QTest::newRow("silence limit off") << "SilenceTimeout" << QByteArray("SilenceTimeout=0") << "0"
                                           << "86400" << QByteArray("SilenceTimeout=86400");
        QTest::newRow("silence limit default") << "SilenceTimeout" << none << "300"
                                               << "" << QByteArray("SilenceTimeout=300");
        QTest::newRow("kept calls off") << "LoadCalls" << QByteArray("LoadCalls=0") << "off"
                                        << "on" << QByteArray("LoadCalls=1");
        QTest::newRow("kept calls default") << "LoadCalls" << none << "on"
                                            << "" << QByteArray("LoadCalls=1");
        QTest::newRow("route agw") << "LinkAgw" << QByteArray("Link=agw") << "on"
                                   << "" << QByteArray("Link=agw");
        // The route is read without regard to case but written in the dialog's own spelling, so an
        // untouched AGW comes back as agw.
        QTest::newRow("route in capitals") << "LinkAgw" << QByteArray("Link=AGW") << "on"
                                           << "" << QByteArray("Link=agw");
        QTest::newRow("route default") << "LinkSerial" << none << "on"
                                       << "" << QByteArray("Link=serial");
        // A route the dialog does not know is shown as the serial one, and confirming replaces the
        // unknown word in the file.
        QTest::newRow("route unknown") << "LinkSerial" << QByteArray("Link=kiss") << "on"
                                       << "" << QByteArray("Link=serial");
        QTest::newRow("route changed to agw") << "LinkAgw" << QByteArray("Link=serial") << "off"
                                              << "on" << QByteArray("Link=agw");
        QTest::newRow("route changed to serial") << "LinkSerial" << QByteArray("Link=agw") << "off"
                                                 << "on" << QByteArray("Link=serial");
    }
    void laterControlsShowAndWriteTheirKeys() {
        QFETCH(QString, controlName);
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        QFETCH(QString, changeTo);
        QFETCH(QByteArray, written);
        // LoadCalls is the one key of this table that lives under [Data]; the others are under
        // [Comm]. A line put under the wrong header would not be found by the reader.
        const std::string section = controlName == QStringLiteral("LoadCalls") ? "[Data]\r\n" : "[Comm]\r\n";
        // A row without a stored line writes an empty file, so these defaults come from a file
        // that exists but lacks the key. The case of no file at all is covered by the creation
        // test.
        writeSettings(stored.isEmpty() ? "" : section + stored.toStdString() + "\r\n");
        const QByteArray name = controlName.toUtf8();
        openAndConfirm([&] {
            // Fetched as a plain widget because the rows mix line edits, spin boxes and buttons;
            // the casts below find out which kind it is.
            QWidget* field = control<QWidget>(*dialog, name.constData());
            if (auto* line = qobject_cast<QLineEdit*>(field)) {
                QCOMPARE(line->text(), shown);
                // An empty changeTo normally means leave the field alone. For TncInit it is typed
                // in as an empty text instead, since an empty value is a legitimate one there.
                if (!changeTo.isEmpty() || controlName == QStringLiteral("TncInit")) line->setText(changeTo);
            } else if (auto* number = qobject_cast<QSpinBox*>(field)) {
                QCOMPARE(QString::number(number->value()), shown);
                if (!changeTo.isEmpty()) number->setValue(changeTo.toInt());
            } else if (auto* button = qobject_cast<QAbstractButton*>(field)) {
                QCOMPARE(button->isChecked() ? QStringLiteral("on") : QStringLiteral("off"), shown);
                // A click toggles a check box and selects a radio button, so the word in changeTo
                // is not read here. A row that changes a button must therefore show "off" first
                // and expect "on".
                if (!changeTo.isEmpty()) button->click();
            } else {
                QFAIL("a control of an unknown kind");
            }
        });
        const std::string settings = env->read("MIRVIEW.INI");
        // Including the CRLF makes the match run to the end of the value: AgwRadioPort=2 would not
        // be satisfied by AgwRadioPort=20. On a failure the whole file is printed.
        QVERIFY2(settings.find(written.toStdString() + "\r\n") != std::string::npos, settings.c_str());
        QVERIFY(env->prompter.texts(QStringLiteral("message")).isEmpty());
    }

    // The controls of the route not chosen are disabled; those both routes use never are.
    void onlyTheChosenRoutesControlsAreEnabled() {
        writeSettings("[Comm]\r\nLink=agw\r\n");
        const QStringList serialOnly{"Baudrate",        "BaudTrack",         "ComPortList", "ComTrack",
                                     "ConnectedString", "DisconnectCommand", "TncInit"};
        const QStringList agwOnly{"AgwHost", "AgwPort", "AgwRadioPort"};
        const QStringList shared{"RbbsCall",       "AllRead",        "N1",         "quit",   "waitst", "Via",
                                 "ConnectTimeout", "SilenceTimeout", "LinkSerial", "LinkAgw"};
        // Returns the enabled names in the order given. Equal to the input means that all are
        // enabled, an empty list means that none is, and a failed comparison names the controls
        // concerned.
        auto enabled = [&](const QStringList& names) {
            QStringList on;
            for (const QString& name : names) {
                if (control<QWidget>(*dialog, qPrintable(name))->isEnabled()) on << name;
            }
            return on;
        };
        openAndConfirm([&] {
            QCOMPARE(enabled(serialOnly), QStringList());
            QCOMPARE(enabled(agwOnly), agwOnly);
            QCOMPARE(enabled(shared), shared);
            // The switch takes effect on the click itself, before anything is confirmed, and turns
            // both groups over while the shared controls stay as they are.
            control<QRadioButton>(*dialog, "LinkSerial")->click();
            QCOMPARE(enabled(serialOnly), serialOnly);
            QCOMPARE(enabled(agwOnly), QStringList());
            QCOMPARE(enabled(shared), shared);
        });
        QVERIFY(QString::fromStdString(env->read("MIRVIEW.INI")).contains(QStringLiteral("Link=serial\r\n")));
    }

    // Each later control has a label that is its buddy, with a mnemonic, a name a screen reader
    // says, and its place in the keyboard's order after the original controls of the page.
    void laterControlsAreLabelledAndInTheTabOrder() {
        const QStringList later{"ConnectedString", "DisconnectCommand", "TncInit", "AgwHost",
                                "AgwPort",         "AgwRadioPort",      "Via",     "ConnectTimeout",
                                "SilenceTimeout"};
        for (const QString& name : later) {
            QWidget* field = control<QWidget>(*dialog, qPrintable(name));
            QLabel* label = nullptr;
            // A label does not know its field by name, so the search goes through the dialog's
            // labels for the one whose buddy is this control. The ampersand checked below is what
            // gives the label its shortcut key.
            for (QLabel* candidate : dialog->findChildren<QLabel*>()) {
                if (candidate->buddy() == field) label = candidate;
            }
            QVERIFY2(label, qPrintable(name));
            QVERIFY2(label->text().contains(u'&'), qPrintable(label->text()));
            QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(name));
            QVERIFY2(field->focusPolicy() & Qt::TabFocus, qPrintable(name));
        }
        QVERIFY(!control<QLabel>(*dialog, "NoLimitHint")->text().isEmpty());
        QVERIFY(control<QSpinBox>(*dialog, "ConnectTimeout")->toolTip().contains(u'0'));
        QCOMPARE(control<QSpinBox>(*dialog, "SilenceTimeout")->maximum(), 86400);
        QCOMPARE(control<QSpinBox>(*dialog, "ConnectTimeout")->minimum(), 0);
        QCOMPARE(control<QRadioButton>(*dialog, "LinkSerial")->text(), QStringLiteral("シリアルポートのTNC"));
        QCOMPARE(control<QRadioButton>(*dialog, "LinkAgw")->text(), QStringLiteral("AGWサーバー (ソフトウェアTNC)"));
        QCOMPARE(box("LoadCalls")->text(), QStringLiteral("起動時に過去のコールの記録を読み込む"));
        // Sharing a parent with CheckBox3 puts the box among the older check boxes, not on the
        // communication page with the other later controls.
        QCOMPARE(box("LoadCalls")->parentWidget(), box("CheckBox3")->parentWidget());

        // The keyboard's order: the original controls, the route, then the later fields.
        QStringList order;
        const QStringList wanted = QStringList{"waitst", "LinkSerial", "LinkAgw"} + later + QStringList{"OkButton"};
        QWidget* at = edit("waitst");
        // The focus chain is a ring without an end, so the walk stops when every wanted name has
        // been met or after 200 steps. The second limit keeps a missing control from looping
        // forever.
        for (int steps = 0; steps < 200 && order.size() < wanted.size(); ++steps, at = at->nextInFocusChain()) {
            QWidget* named = at;
            // A spin box's own line stands for it.
            if (qobject_cast<QAbstractSpinBox*>(at->parentWidget())) named = at->parentWidget();
            // A spin box can be met twice, as itself and through its inner line, so only the first
            // meeting is recorded. Widgets not in the wanted list are passed over and do not spoil
            // the order.
            if (wanted.contains(named->objectName()) && !order.contains(named->objectName()))
                order << named->objectName();
        }
        QCOMPARE(order, wanted);
    }

    // A digipeater path a call cannot use is refused on "完了" with a message, and the field is
    // shown for mending; nothing is written until it is mended.
    void anUnusableDigipeaterPathIsRefused_data() {
        QTest::addColumn<QString>("via");
        // Seven digipeaters are the most a path may hold, so eight is the first count refused; the
        // handler below confirms with exactly seven.
        QTest::newRow("eight") << "D1,D2,D3,D4,D5,D6,D7,D8";
        QTest::newRow("empty between commas") << "JA1DIG,,JA2DIG";
        QTest::newRow("trailing comma") << "JA1DIG,";
        // A space after a comma is allowed, as the accepted "JA1ABC, JA2XYZ-3" in the table of
        // later controls shows. What is refused here is an entry with nothing but the space in it.
        QTest::newRow("blank callsign") << "JA1DIG, ,JA2DIG";
        QTest::newRow("two words") << "JA1DIG JA2DIG";
    }
    void anUnusableDigipeaterPathIsRefused() {
        QFETCH(QString, via);
        // The handler returns a number, and QCOMPARE and QVERIFY leave their function with a plain
        // return, so they cannot stand inside it. It records what it sees in these variables, and
        // the checks follow after the dialog has closed.
        bool stayedOpen = false;
        int pageShown = -1;
        QWidget* focused = nullptr;
        env->prompter.dialogs.push_back([&](QDialog& d) {
            edit("Via")->setText(via);
            button("OkButton")->click();
            // A new dialog's result is 0, which is Rejected, and only accepting it changes that.
            // Still finding Rejected after the press means the confirm was refused.
            stayedOpen = d.result() == QDialog::Rejected;
            pageShown = control<QTabWidget>(*dialog, "TabbedNotebook1")->currentIndex();
            // focusWidget() gives the child that was last given the focus inside this window, even
            // if the window itself is not active, so no real keyboard focus is needed.
            focused = d.focusWidget();
            edit("Via")->setText(QStringLiteral("D1,D2,D3,D4,D5,D6,D7"));  // seven go
            button("OkButton")->click();
            return d.result();
        });
        dialog->openSettings();
        QVERIFY(stayedOpen);
        QCOMPARE(pageShown, 3);
        QCOMPARE(focused, static_cast<QWidget*>(edit("Via")));
        const QStringList messages = env->prompter.texts(QStringLiteral("message"));
        // Two presses and one message: the first was refused aloud and the second, with seven
        // entries, went through silently.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(QStringLiteral("デジピーター")), qPrintable(messages[0]));
        QVERIFY(env->read("MIRVIEW.INI").find("Via=D1,D2,D3,D4,D5,D6,D7\r\n") != std::string::npos);
    }

    void openingLoadsTheFileAndTheThirdBoxSavesToFile() {
        writeSettings(
            "[Data]\r\nCallSign=JA1ZZZ\r\nSaveToFile=1\r\nLoadLog=0\r\nLoadPastLog=0\r\n[Dir]\r\nUpFile=/up/"
            "\r\n[Comm]\r\nQuitRBBS=BYE\r\n");
        // The name is in lower case here while the dialog's own name for it is RoomList.TXT. The
        // file has to be found regardless of case, and the check at the end relies on a file
        // system that tells the two names apart.
        writeFileAtomic(env->dir.file("roomlist.txt"), "SALON\r\n");
        openAndConfirm([&] {
            QCOMPARE(edit("CallSign")->text(), QStringLiteral("JA1ZZZ"));
            QCOMPARE(edit("Upload")->text(), QStringLiteral("/up/"));
            QCOMPARE(edit("quit")->text(), QStringLiteral("BYE"));
            QVERIFY(!box("CheckBox1")->isChecked());
            QVERIFY(box("CheckBox3")->isChecked());
            QCOMPARE(rooms()->toPlainText(), QStringLiteral("SALON"));
        });
        QVERIFY(env->state.saveToFile);
        QVERIFY(!std::filesystem::exists(env->dir.file("RoomList.TXT")));  // the existing name is kept
    }

    void bytesLeftAloneAreWrittenBackUnchanged() {
        // Not valid Shift-JIS, and a control byte: shown as replacement characters, kept as bytes.
        const std::string sign = "de \x81\x20\xff";
        const std::string roomsBytes = "SALON \x82\r\n\x01\x02 BIN\r\n";
        writeSettings("[Data]\r\nSign=" + sign + "\r\n");
        writeFileAtomic(env->dir.file("RoomList.TXT"), roomsBytes);
        openAndConfirm();
        // Latin-1 maps each byte to one character, so this comparison is byte for byte even though
        // the bytes are not valid text.
        QVERIFY(QString::fromLatin1(env->read("MIRVIEW.INI")).contains(QString::fromLatin1("Sign=" + sign + "\r\n")));
        QCOMPARE(env->read("RoomList.TXT"), roomsBytes);
        QCOMPARE(env->live.sign, sign);
    }

    void fromFileFillsTheRoomMemoAndKeepsItsBytes() {
        // The s suffix makes a std::string of the full length. Built from a plain literal, the
        // string would end at the zero byte and the binary tail would not be tested.
        const std::string rom = "  1. SALON    : \xc3\xbd\xc4\r\n\xff\xfe\x00 binary\r\n"s;
        writeFileAtomic(env->dir.file("board.rom"), rom);
        env->prompter.files.push_back(QString::fromStdString(env->dir.file("board.rom")));
        openAndConfirm([&] {
            button("Button1")->click();
            // Only the first line is compared, since the bytes after it have no dependable text
            // form. The comparison with the written file below covers them.
            QVERIFY(rooms()->toPlainText().startsWith(QStringLiteral("  1. SALON    : ﾃｽﾄ\n")));
        });
        QCOMPARE(env->prompter.lastFileChoice.filter, QStringLiteral("ﾙｰﾑ定義ファイル|*.rom;*.ROM|全てのファイル|*"));
        QCOMPARE(env->read("RoomList.TXT"), rom);
    }

    void cancelAndCloseBoxRestoreTheFieldsAndWriteNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("取り消し") << false;
        QTest::newRow("close box") << true;
    }
    void cancelAndCloseBoxRestoreTheFieldsAndWriteNothing() {
        QFETCH(bool, closeBox);
        const std::string settings =
            "[Data]\r\nSign=de OLD\r\nToolBar=0\r\n[Comm]\r\nCommPort=COM3\r\nLink=agw\r\nAgwPort=8001\r\n";
        writeSettings(settings);
        // The file says ToolBar=0 while the toolbar is shown. The box takes its state from the
        // toolbar, so it must be ticked again after cancelling, whatever the file holds.
        env->parts.showToolbar(true);
        env->prompter.dialogs.push_back([&](QDialog& d) {
            edit("Sign")->setText(QStringLiteral("de NEW"));
            edit("tmpdir")->setText(QStringLiteral("/elsewhere/"));
            slider("ComTrack")->setValue(1);
            box("CheckBox4")->setChecked(false);
            box("LoadCalls")->setChecked(false);
            control<QRadioButton>(*dialog, "LinkSerial")->click();
            // The click before this has disabled the port box, but setValue works on a disabled
            // widget, so there is a changed value for the cancel to undo.
            control<QSpinBox>(*dialog, "AgwPort")->setValue(9000);
            edit("Via")->setText(QStringLiteral("JA1DIG"));
            rooms()->setPlainText(QStringLiteral("typed"));
            if (closeBox) {
                // QDialog turns a close into a rejection only while it is visible, so it has to be
                // shown before close() can act like the close box.
                d.show();
                d.close();
            } else {
                button("CancelButton")->click();
            }
            return d.result();
        });
        dialog->openSettings();
        QCOMPARE(edit("Sign")->text(), QStringLiteral("de OLD"));
        QCOMPARE(env->live.sign, Bytes("de OLD"));
        QCOMPARE(env->live.tmpDir, defaultWorkDir());
        QCOMPARE(edit("ComPort")->text(), QStringLiteral("COM3"));
        QCOMPARE(slider("ComTrack")->value(), 3);
        QVERIFY(box("CheckBox4")->isChecked());
        // LoadCalls is not in the file, so restoring it means going back to the default, which is
        // on, and not to the last state of the box.
        QVERIFY(box("LoadCalls")->isChecked());
        QVERIFY(control<QRadioButton>(*dialog, "LinkAgw")->isChecked());
        QVERIFY(control<QSpinBox>(*dialog, "AgwPort")->isEnabled());
        QCOMPARE(control<QSpinBox>(*dialog, "AgwPort")->value(), 8001);
        QCOMPARE(edit("Via")->text(), QString());
        // Joined, the two give just "agw" only if the route is back to the stored one and the
        // typed digipeater path has gone.
        QCOMPARE(env->live.call.link + env->live.call.via, Bytes("agw"));
        QCOMPARE(rooms()->toPlainText(), QStringLiteral("ルームリストが開けません"));
        QCOMPARE(env->read("MIRVIEW.INI"), settings);
        // The reader of the test parts returns this marker for a file that does not exist, which
        // keeps it apart from an empty file.
        QCOMPARE(env->read("RoomList.TXT"), std::string("<missing>"));
        QVERIFY(env->parts.toolbarShown());
    }

    void toolbarBoxFollowsTheMenuTick() {
        env->parts.showToolbar(true);
        openAndConfirm([&] { QVERIFY(box("CheckBox4")->isChecked()); });
        env->parts.showToolbar(false);  // hidden through the menu since
        // The first confirm has stored ToolBar=1, so an unticked box here shows that the opening
        // goes by the toolbar's present state and not by the file.
        openAndConfirm([&] { QVERIFY(!box("CheckBox4")->isChecked()); });
        QVERIFY(!env->parts.toolbarShown());
        QVERIFY(QString::fromStdString(env->read("MIRVIEW.INI")).contains(QStringLiteral("ToolBar=0\r\n")));
    }

    void textCodePage932CannotHoldIsRefusedBeforeWriting() {
        bool stayedOpen = false;
        // One opening, two refused presses: first the signature cannot be encoded, then, with that
        // mended, the room list. Neither file exists afterwards, so both texts are checked before
        // the first file is written.
        env->prompter.dialogs.push_back([&](QDialog& d) {
            edit("Sign")->setText(QStringLiteral("de JA1ABC \U0001F4FB"));
            button("OkButton")->click();
            // Refused: the dialog stays open with the text for the user to mend.
            stayedOpen = d.result() == QDialog::Rejected;
            rooms()->setPlainText(QStringLiteral("SALON \u00e9"));
            edit("Sign")->setText(QStringLiteral("de JA1ABC"));
            button("OkButton")->click();
            return d.result();
        });
        dialog->openSettings();
        QVERIFY(stayedOpen);
        // Each message names the field by its caption and quotes the character that cannot be
        // written, not the whole text.
        QCOMPARE(env->prompter.texts(QStringLiteral("message")),
                 (QStringList{cannotEncodeMessage(QStringLiteral("サイン"), QStringLiteral("\U0001F4FB")),
                              cannotEncodeMessage(QStringLiteral("ルームリスト"), QStringLiteral("\u00e9"))}));
        QCOMPARE(env->read("MIRVIEW.INI"), std::string("<missing>"));
        QCOMPARE(env->read("RoomList.TXT"), std::string("<missing>"));
        // The signature field had been mended to "de JA1ABC" by the second press, but a refused
        // confirm followed by closing must leave the live signature at its former value.
        QCOMPARE(env->live.sign, Bytes("de ******"));
    }

    // The settings file stops the saving at once; a room list that cannot be written comes after
    // every key, and before the callsign and the toolbar are applied.
    void filesThatCannotBeWrittenStopTheSaving_data() {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<bool>("keysWritten");
        QTest::newRow("settings file") << "MIRVIEW.INI" << false;
        QTest::newRow("room list") << "RoomList.TXT" << true;
    }
    void filesThatCannotBeWrittenStopTheSaving() {
        QFETCH(QString, blocked);
        QFETCH(bool, keysWritten);
        // A directory standing under the file's name makes the write fail whatever rights the test
        // runs with, which read-only permissions would not do for an administrator.
        std::filesystem::create_directory(env->dir.file(blocked.toStdString()));
        env->state.userCall = "JA1OLD";
        env->parts.showToolbar(false);
        openAndConfirm([&] {
            edit("CallSign")->setText(QStringLiteral("JA1NEW"));
            box("CheckBox3")->setChecked(true);
            box("CheckBox4")->setChecked(true);
        });
        const QStringList errors = env->prompter.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(blocked), qPrintable(errors[0]));
        QCOMPARE(env->state.userCall, Bytes("JA1OLD"));
        QVERIFY(!env->parts.toolbarShown());
        // The save flag is taken over together with the keys, so it changes when only the room
        // list fails and stays off when the settings file itself fails.
        QCOMPARE(env->state.saveToFile, keysWritten);
        if (keysWritten) {
            const std::string settings = env->read("MIRVIEW.INI");
            QVERIFY(settings.find("CallSign=JA1NEW\r\n") != std::string::npos);
            QVERIFY(settings.find("QuitRBBS=B\r\n") != std::string::npos);
            // ToolBar is written with the toolbar's own step, which comes after the room list. The
            // failure there leaves the key out, although QuitRBBS, from a later section, is
            // already in the file.
            QVERIFY(settings.find("ToolBar") == std::string::npos);
        } else {
            // The failure of the settings file ends the saving before the room list is tried, so
            // no list is created.
            QCOMPARE(env->read("RoomList.TXT"), std::string("<missing>"));
        }
    }

    // What a call refreshes from the file stays live until the dialog next opens; then the live
    // settings are what the fields show, Shift-JIS bytes as they were stored.
    void theLiveSettingsFollowTheFieldsAtEachOpening() {
        // Puts values into the live settings that neither the fields nor the file hold, as a call
        // might. The opening must overwrite both.
        env->live.call.prompt = "CALL>";
        env->live.tmpDir = "/w/";
        // The prompt is ルーム> in Shift-JIS. The second byte of the long vowel mark is the same as
        // '[', so the value contains a bracket that must not be taken for a section header.
        writeSettings("[Dir]\r\nTmpDir=/tmp/w/\r\n[Comm]\r\nWaitForString=\x83\x8b\x81[\x83\x80>\r\nQuitRBBS=Q\r\n");
        env->prompter.dialogs.push_back([&](QDialog&) {
            // The checks sit in an inner lambda without a result because the handler itself must
            // return a number, which their plain return does not allow.
            [&] {
                QCOMPARE(edit("waitst")->text(), QStringLiteral("ルーム>"));
                QCOMPARE(env->live.call.prompt, Bytes("\x83\x8b\x81[\x83\x80>"));
                QCOMPARE(env->live.call.quit + env->live.call.listNew + env->live.tmpDir, Bytes("QN1/tmp/w/"));
            }();
            return int(QDialog::Rejected);
        });
        dialog->openSettings();
        // The dialog was cancelled, yet the values read at the opening stay live: cancelling goes
        // back to what the file holds, not to what was live before.
        QCOMPARE(env->live.call.prompt, Bytes("\x83\x8b\x81[\x83\x80>"));
        QCOMPARE(env->live.tmpDir, Bytes("/tmp/w/"));
    }

    // The picker opens at the directory the field names; a field that names no existing
    // directory by its full path leaves it where it was left.
    void pickerOpensAtTheFieldsDirectory_data() {
        QTest::addColumn<QString>("fieldText");  // "<dir>" stands for the test's directory
        QTest::addColumn<bool>("movesThere");
        QTest::newRow("existing directory") << "<dir>field/" << true;
        QTest::newRow("without its separator") << "<dir>field" << true;
        QTest::newRow("missing directory") << "<dir>gone/" << false;
        QTest::newRow("a file") << "<dir>file" << false;
        QTest::newRow("relative name") << "field/" << false;
        QTest::newRow("empty field") << "" << false;
    }
    void pickerOpensAtTheFieldsDirectory() {
        QFETCH(QString, fieldText);
        QFETCH(bool, movesThere);
        const QString dir = QString::fromStdString(env->dir.path());
        QDir().mkpath(dir + QStringLiteral("left"));
        QDir().mkpath(dir + QStringLiteral("field"));
        writeFileAtomic(env->dir.file("file"), "");
        // Gives the picker a known place that differs from the field's directory, so the result
        // tells whether it moved or stayed.
        picker->setDirectory(dir + QStringLiteral("left"));
        // The relative name would be found from here.
        const QString oldCwd = QDir::currentPath();
        // With this working directory "field/" would resolve to an existing directory. The row
        // expects the picker to stay, so the refusal must come from the name being relative and
        // not from a failed lookup.
        QDir::setCurrent(dir);
        edit("logpath")->setText(fieldText.replace(QStringLiteral("<dir>"), dir));
        QString openedAt;
        env->prompter.dialogs.push_back([&](QDialog& d) {
            openedAt = static_cast<DirectoryPicker&>(d).directory();
            return int(QDialog::Rejected);
        });
        button("SpeedButton2")->click();
        // Restored before the comparison, because a failed check returns at once and would leave
        // the changed working directory to the tests that follow.
        QDir::setCurrent(oldCwd);
        // directory() gives the path without a closing separator, so the expected text has none
        // even for the row whose field ends with one.
        QCOMPARE(openedAt, dir + (movesThere ? QStringLiteral("field") : QStringLiteral("left")));
    }

    void pickerGivesFullPathsAndOpensWhereItWasLeft() {
        DirectoryPicker dirs;
        QCOMPARE(dirs.windowTitle(), QStringLiteral("Directory選択"));
        QCOMPARE(control<QPushButton>(dirs, "OkButton")->text(), QStringLiteral("決定"));
        QCOMPARE(control<QPushButton>(dirs, "CancelButton")->text(), QStringLiteral("取り消し"));
        auto* drives = control<QComboBox>(dirs, "DriveComboBox1");
        QCOMPARE(drives->itemText(0), QStringLiteral("/"));
        QVERIFY(drives->findText(QDir::homePath()) >= 0);
        QCOMPARE(dirs.directory(), QDir::homePath());

        const QString sub = QString::fromStdString(env->dir.path()) + QStringLiteral("sub/");
        QDir().mkpath(sub);
        dirs.setDirectory(sub);
        // The path was set with its separator and comes back without it. Choosing entry 0 of the
        // drive list next moves to "/", where the separator is the whole path and stays.
        QCOMPARE(dirs.directory(), sub.chopped(1));
        dirs.chooseDrive(0);
        QCOMPARE(dirs.directory(), QStringLiteral("/"));

        // Choosing in the tree makes the current directory; the next use starts there.
        dirs.setDirectory(sub);
        // One handler for each button pressed below. Both accept without moving the picker, so the
        // two fields can only get the directory it was left at.
        env->prompter.dialogs.push_back([](QDialog&) { return int(QDialog::Accepted); });
        env->prompter.dialogs.push_back([](QDialog&) { return int(QDialog::Accepted); });
        // A second dialog on the local picker, without loadAtStart. It is declared after the
        // picker and so destroyed before it.
        SettingsDialog other(env->parts, dirs, env->live);
        control<QPushButton>(other, "SpeedButton1")->click();
        control<QPushButton>(other, "SpeedButton2")->click();
        QCOMPARE(control<QLineEdit>(other, "Upload")->text(), sub);
        QCOMPARE(control<QLineEdit>(other, "logpath")->text(), sub);
    }
};

// Supplies main with the application object that widgets need, then runs the private slots as
// tests. The class is defined in this source file, so the moc output has to be included after it
// for Q_OBJECT to link.
QTEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
