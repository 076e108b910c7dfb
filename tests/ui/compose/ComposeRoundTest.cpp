// The composing commands in the whole program: every menu item and toolbar button reaches its
// command, and a new user's round (read a capture, reply, write to a room, mail, open the upload
// file) leaves the three blocks in the upload file, newest first.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "tests/support/NamedControls.h"
#include "tests/support/ProgramHome.h"
#include "ui/common/OutlineModel.h"
#include "ui/compose/MemberListWindow.h"
#include "ui/reading/ArticleBrowser.h"

using namespace mirview;
using test::fileBytes;
using test::menuItem;
using test::namedChild;
using test::toolbarButton;

namespace {}  // namespace

class ComposeRoundTest : public QObject, test::ProgramHome {
    Q_OBJECT

private slots:
    void init() { renewProgramHome(); }

    void everyItemAndButtonReachesItsCommand() {
        setUpEditingUser("printf 'x\\n' >> '" + dir->file("starts") + "'\n");
        Program program(prompter);
        MainWindow& form = program.mainWindow();
        for (const char* item : {"K7", "KR1", "KW1", "K8"}) menuItem(form, item)->trigger();
        for (const char* button : {"ExplorerButton5", "ExplorerButton2"}) toolbarButton(form, button)->click();
        QCOMPARE(prompter.texts(QStringLiteral("dialog")),
                 (QStringList{QStringLiteral("メッセージ書き込み"), QStringLiteral("メッセージ書き込み"),
                              QStringLiteral("メール書き込み"), QStringLiteral("メール書き込み"),
                              QStringLiteral("メッセージ書き込み"), QStringLiteral("メール書き込み")}));

        auto* members = form.findChild<MemberListWindow*>(QStringLiteral("Form7"));
        QVERIFY(members);
        menuItem(form, "K6")->trigger();
        QVERIFY(members->isVisible());
        members->hide();
        toolbarButton(form, "ExplorerButton3")->click();
        QVERIFY(members->isVisible());

        // The upload file's editing: menu, toolbar and the tree popup's item of the same name.
        menuItem(form, "KO1")->trigger();
        toolbarButton(form, "ExplorerButton4")->click();
        menuItem(form, "KE2")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(dir->file("starts")), Bytes("x\nx\nx\n"), 60000);
    }

    void aNewUsersRound() {
        setUpEditingUser(
            "case \"$1\" in\n"
            "  *'tmp.$$$') printf 'typed\\r\\n' >> \"$1\" ;;\n"
            "  *) cp \"$1\" '" +
            dir->file("opened.part") + "' && mv '" + dir->file("opened.part") + "' '" + dir->file("opened") +
            "' ;;\nesac\n");
        writeFileAtomic(dir->file("capture.log"),
                        "SALON>N1\r\n[SALON 0121] JR1ABC 26/12/20 09:01      5 Meeting\r\nhello\r\n----- End of "
                        "Message -----\r\nSALON>B\r\n");
        Program program(prompter);
        MainWindow& form = program.mainWindow();
        form.show();

        // Read the capture and answer its article with a double click.
        prompter.files.push_back(QString::fromStdString(dir->file("capture.log")));
        menuItem(form, "KUpLoad1")->trigger();
        const NodeId article = form.state().outline.findFirstByText("SALON #0121/JR1ABC  [Meeting ]");
        QVERIFY(article != kNoNode);
        QTreeView* treeView = form.parts().tree;
        const QModelIndex index = form.parts().model->indexOf(article);
        treeView->expandAll();
        treeView->scrollTo(index);
        prompter.answers.push_back(true);
        // A real double click: press and release, then the double click and its release.
        const QPoint at = treeView->visualRect(index).center();
        QTest::mouseClick(treeView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(treeView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(treeView->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(prompter.texts(QStringLiteral("question")),
                 QStringList{QStringLiteral("アップロードファイルに書き込みますか？")});

        // A room message from the main menu.
        prompter.dialogs.push_back([](QDialog& dialog) {
            namedChild<QComboBox>(dialog, "Edit1")->setEditText(QStringLiteral("SALON"));
            namedChild<QLineEdit>(dialog, "Edit2")->setText(QStringLiteral("new topic"));
            namedChild<QPushButton>(dialog, "Button1")->click();
            return dialog.result();
        });
        prompter.answers.push_back(true);
        menuItem(form, "KR1")->trigger();

        // A mail from the toolbar, to the author met in the capture.
        prompter.dialogs.push_back([](QDialog& dialog) {
            auto* members = namedChild<QListWidget>(dialog, "ListBox2");
            members->setCurrentRow(0);
            namedChild<QPushButton>(dialog, "BitBtn1")->click();
            namedChild<QPushButton>(dialog, "OKBtn")->click();
            return dialog.result();
        });
        prompter.dialogs.push_back([](QDialog& dialog) {
            namedChild<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("meet"));
            namedChild<QPlainTextEdit>(dialog, "Memo1")->setPlainText(QStringLiteral("see you"));
            namedChild<QPushButton>(dialog, "BitBtn1")->click();
            return dialog.result();
        });
        toolbarButton(form, "ExplorerButton2")->click();

        // The upload file in the editor: the three blocks, newest first.
        menuItem(form, "KO1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(dir->file("opened")), 60000);
        QCOMPARE(fileBytes(dir->file("opened")),
                 Bytes("W JR1ABC\r\nmeet\r\n\r\nsee you\r\n\r\nde JA1ABC\r\n.\r\n"
                       "W SALON\r\nnew topic\r\ntyped\r\nde JA1ABC\r\n.\r\n"
                       "W SALON\r\nRe: Meeting \r\n>hello\r\n>----- End of Message -----\r\ntyped\r\n"
                       "de JA1ABC\r\n.\r\n"));
        QVERIFY(prompter.texts(QStringLiteral("error")).isEmpty());
        QVERIFY(!std::filesystem::exists(dir->file("work/tmp.$$$")));
    }
};

QTEST_MAIN(ComposeRoundTest)
#include "ComposeRoundTest.moc"
