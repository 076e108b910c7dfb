// Program start as it concerns the settings windows: the wizard runs between the main window and
// the settings dialog, so the dialog loads what the wizard wrote; the three settings commands
// of the main window open the one settings dialog.

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "tests/support/NamedControls.h"
#include "tests/support/ProgramHome.h"
#include "ui/settings/SettingsDialog.h"

using namespace mirview;
using test::menuItem;
using test::toolbarButton;

class StartWiringTest : public QObject, test::ProgramHome {
    Q_OBJECT

private slots:
    void init() { renewProgramHome(); }

    void wizardRunsBeforeTheSettingsDialogLoads() {
        writeFileAtomic(dir->file("MirWiz.flg"), "");
        prompter.dialogs.push_back([](QDialog& wizard) {
            for (int page = 1; page <= 6; ++page) {
                if (page == 2) wizard.findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(QStringLiteral("JA1ABC"));
                wizard.findChild<QPushButton*>(QStringLiteral("NextButton%1").arg(page))->click();
            }
            wizard.findChild<QPushButton*>(QStringLiteral("FinishButton"))->click();
            return wizard.result();
        });
        Program program(prompter);
        QCOMPARE(prompter.asked.size(), std::size_t(1));
        QCOMPARE(prompter.asked[0].caption, QStringLiteral("Form9"));
        QVERIFY(!existsNoCase(dir->file("MirWiz.flg")));
        QCOMPARE(program.liveSettings().sign, Bytes("de JA1ABC"));
        // The main window read its settings before the wizard wrote them.
        QCOMPARE(program.mainWindow().state().userCall, Bytes("JA1+++"));
    }

    void noFlagFileNoWizard() {
        Program program(prompter);
        QVERIFY(prompter.asked.empty());
        QCOMPARE(program.liveSettings().sign, Bytes("de ******"));
    }

    void menuPopupAndToolbarOpenTheSettingsDialog() {
        Program program(prompter);
        MainWindow& form = program.mainWindow();
        menuItem(form, "K2")->trigger();
        menuItem(form, "KS1")->trigger();
        toolbarButton(form, "ExplorerButton6")->click();
        QStringList opened;
        for (const auto& asked : prompter.asked) opened << asked.caption + u' ' + asked.text;
        QCOMPARE(opened, QStringList(3, QStringLiteral("SetUp 設定")));
        // Each opening loads the program's live settings as the dialog's fields show them.
        writeFileAtomic(dir->file("MIRVIEW.INI"), "[Data]\r\nSign=de JA1NEW\r\n");
        menuItem(form, "K2")->trigger();
        QCOMPARE(program.liveSettings().sign, Bytes("de JA1NEW"));
    }
};

QTEST_MAIN(StartWiringTest)
#include "StartWiringTest.moc"
