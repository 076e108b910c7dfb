// Keyboard and screen-reader access: every window the program makes, seen through Qt's
// accessibility interface in process; and whole rounds of work done by keyboard alone.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <filesystem>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "core/text/TextFile.h"
#include "tests/support/NamedControls.h"
#include "tests/support/ProgramHome.h"
#include "ui/board/CallProgressDialog.h"
#include "ui/common/OutlineModel.h"
#include "ui/compose/MailFormDialog.h"

using namespace mirview;
using test::fileBytes;
using test::menuItem;
using test::toolbarButton;

namespace {

QString pathOf(const QWidget* w) {
    QStringList parts;
    for (; w; w = w->parentWidget()) {
        parts.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        if (w->isWindow()) break;
    }
    return parts.join(u'/');
}

QString focusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("<none>");
}

QAccessibleInterface* accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

// The parts of Qt's composite controls (a tab bar's scroll buttons, a combo box's popup, a
// view's header and scroll bars, the menu bar's and the toolbar's extension buttons) are Qt's own, not
// the program's controls.
bool partOfQtControl(const QWidget* w, const QWidget* window) {
    if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QHeaderView*>(w)) return true;
    if (w->objectName() == QLatin1String("qt_toolbar_ext_button")) return true;
    for (const QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (qobject_cast<const QTabBar*>(up) || qobject_cast<const QComboBox*>(up) || qobject_cast<const QMenuBar*>(up))
            return true;
    }
    return false;
}

// What a user works with: the controls that an accessible name must describe.
bool isInput(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QComboBox*>(w);
}
bool isInteractive(const QWidget* w) { return isInput(w) || qobject_cast<const QAbstractButton*>(w); }

bool hasLabelRelation(QWidget* w) {
    for (const auto& relation : accessible(w)->relations(QAccessible::Label)) {
        if (qobject_cast<QLabel*>(relation.first->object())) return true;
    }
    return false;
}

bool activate(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Shows a window and waits until it has the keyboard. The offscreen platform keeps a hidden
// window as its focus window and then ignores a new activation of it, so its parent window
// takes the activation in between.
[[nodiscard]] bool showActive(QWidget* window) {
    if (QApplication::activeWindow() != window && QGuiApplication::focusWindow() &&
        QGuiApplication::focusWindow() == window->windowHandle() && window->parentWidget()) {
        if (!activate(window->parentWidget()->window())) return false;
    }
    return activate(window);
}

// Counts every mouse event the application sees.
class MouseWatch : public QObject {
public:
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
                ++events;
                break;
            default:
                break;
        }
        return false;
    }
};

const Bytes kCapture =
    "SALON>N1\r\n[SALON 0121] JR1ABC 26/12/20 09:01      5 Meeting\r\nhello\r\n----- End of Message "
    "-----\r\nSALON>B\r\n";

}  // namespace

class AccessibilityTest : public QObject, test::ProgramHome {
    Q_OBJECT

    // A user with the toolbar shown, an editor script that types one line into the file it is
    // given and notes each start, a work and an upload directory, one room and one member.
    void setUpProgramDir() {
        setUpEditingUser("printf 'typed\\r\\n' >> \"$1\"\nprintf '%s\\n' \"$1\" >> '" + dir->file("starts") + "'\n");
        writeFileAtomic(dir->file("Member.txt"), "JR1ABC\r\n");
        writeFileAtomic(dir->file("capture.log"), kCapture);
    }

    // Every window of the program: the main window, the dialogs it owns and the help window.
    static QList<QWidget*> programWindows(MainWindow& form) {
        menuItem(form, "KU1")->trigger();
        QList<QWidget*> windows{&form};
        for (QWidget* w : form.findChildren<QWidget*>()) {
            if (w->isWindow() && !qobject_cast<QMenu*>(w) && !partOfQtControl(w, &form) && w->parentWidget() == &form)
                windows << w;
        }
        for (QWidget* w : windows) w->hide();
        return windows;
    }

private slots:
    void init() {
        renewProgramHome();
        setUpProgramDir();
    }

    // (a) Each control says what it is; each label points at its control; pictures say what
    // they show.
    void everyControlOfEveryWindowIsNamed() {
        Program program(prompter);
        MainWindow& form = program.mainWindow();
        const QList<QWidget*> windows = programWindows(form);
        QStringList names;
        for (QWidget* w : windows) names << w->objectName();
        names.sort();
        QCOMPARE(names,
                 (QStringList{"AboutBox", "BtnBottomDlg", "BtnBottomDlg1", "DirSelDig", "Form1", "Form6", "Form7",
                              "Form9", "HelpWindow", "InfoTerm", "OKBottomDlg", "OKBottomDlg1", "SetUp"}));

        int controls = 0;
        for (QWidget* window : windows) {
            for (QWidget* w : window->findChildren<QWidget*>()) {
                if (w->window() != window || partOfQtControl(w, window)) continue;
                QAccessibleInterface* iface = accessible(w);
                QVERIFY2(iface, qPrintable(pathOf(w)));
                if (isInteractive(w)) {
                    ++controls;
                    QVERIFY2(!iface->text(QAccessible::Name).isEmpty(),
                             qPrintable(pathOf(w) + " has no accessible name"));
                }
                // An input control is named by the label it is the buddy of, or by a name of its
                // own where it has no label.
                if (isInput(w)) {
                    QVERIFY2(hasLabelRelation(w) || !w->accessibleName().isEmpty(),
                             qPrintable(pathOf(w) + " has neither label nor name"));
                }
                if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->text().isEmpty()) {
                    QVERIFY2(!iface->text(QAccessible::Description).isEmpty(),
                             qPrintable(pathOf(w) + " is a picture button without description"));
                }
                if (auto* label = qobject_cast<QLabel*>(w)) {
                    if (!label->pixmap().isNull()) {
                        QVERIFY2(!iface->text(QAccessible::Name).isEmpty() &&
                                     !iface->text(QAccessible::Description).isEmpty(),
                                 qPrintable(pathOf(w) + " is a picture without name or description"));
                    }
                    if (QWidget* buddy = label->buddy()) {
                        bool related = false;
                        for (const auto& relation : accessible(buddy)->relations(QAccessible::Label))
                            related |= relation.first == iface;
                        QVERIFY2(related, qPrintable(pathOf(w) + " is not the label of " + pathOf(buddy)));
                    }
                }
            }
        }
        QVERIFY(controls > 60);

        // The toolbar's buttons are named by their captions and described by their hints.
        for (const char* name : {"ExplorerButton1", "ExplorerButton5"}) {
            QToolButton* button = toolbarButton(form, name);
            QCOMPARE(accessible(button)->text(QAccessible::Name), button->text());
            QCOMPARE(accessible(button)->text(QAccessible::Description), button->toolTip());
        }
        // The tree's rows are read by their text.
        prompter.files.push_back(QString::fromStdString(dir->file("capture.log")));
        menuItem(form, "KUpLoad1")->trigger();
        QAccessibleInterface* tree = accessible(form.parts().tree);
        QStringList rows;
        for (int i = 0; i < tree->childCount(); ++i) rows << tree->child(i)->text(QAccessible::Name);
        QVERIFY2(rows.contains(QStringLiteral("  1. SALON    : room")), qPrintable(rows.join(u'|')));
    }

    void dialogsHaveTabOrderDefaultAndCancel_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("cancelButton");
        auto row = [](const char* dialog, QStringList order, const char* def, const char* cancel) {
            QTest::newRow(dialog) << QString::fromUtf8(dialog) << order << QString::fromUtf8(def)
                                  << QString::fromUtf8(cancel);
        };
        row("DirSelDig", {"DriveComboBox1", "DirectoryListBox1", "OkButton", "CancelButton"}, "OkButton",
            "CancelButton");
        row("SetUp",
            {"CallSign", "Inyou", "Sign", "EditorPath", "SpeedButton4", "tmpdir", "SpeedButton3", "logpath",
             "SpeedButton2", "Upload", "SpeedButton1", "logname", "Edit2", "OkButton", "CancelButton",
             "qt_tabwidget_tabbar"},
            "OkButton", "CancelButton");
        row("Form9", {"NextButton1"}, "NextButton1", "");
        row("AboutBox", {"OKButton"}, "OKButton", "");
        row("BtnBottomDlg", {"ListBox2", "Edit1", "BitBtn1", "BitBtn2", "ListBox1", "OKBtn", "CancelBtn"}, "OKBtn",
            "CancelBtn");
        row("Form6", {"Edit1", "Memo1", "BitBtn1", "BitBtn2"}, "BitBtn1", "BitBtn2");
        row("Form7", {"ListBox1", "Button1"}, "Button1", "");
        row("BtnBottomDlg1", {"Edit1", "Edit2", "Button1", "Button2"}, "Button1", "Button2");
        row("OKBottomDlg", {"Parm", "OKBtn", "CancelBtn"}, "OKBtn", "CancelBtn");
        row("OKBottomDlg1", {"OKBtn", "CancelBtn"}, "OKBtn", "CancelBtn");
        row("InfoTerm", {"Button1"}, "Button1", "Button1");
    }

    // Tab goes through the controls in reading order, Enter presses the default button, Escape and
    // the cancel button (reached by Tab, pressed by Space) close the dialog as cancelled.
    void dialogsHaveTabOrderDefaultAndCancel() {
        QFETCH(QString, dialog);
        QFETCH(QStringList, tabOrder);
        QFETCH(QString, defaultButton);
        QFETCH(QString, cancelButton);
        Program program(prompter);
        QVERIFY(activate(&program.mainWindow()));
        auto* d = program.mainWindow().findChild<QDialog*>(dialog);
        QVERIFY(d);

        QVERIFY(showActive(d));
        d->findChild<QWidget*>(tabOrder.front())->setFocus(Qt::TabFocusReason);
        QStringList walked{focusName()};
        for (int i = 0; i < tabOrder.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << focusName();
        }
        QCOMPARE(walked, tabOrder + QStringList{tabOrder.front()});

        QList<QPushButton*> defaults;
        for (QPushButton* button : d->findChildren<QPushButton*>()) {
            if (button->isDefault()) defaults << button;
        }
        QCOMPARE(defaults.size(), 1);
        QPushButton* def = defaults.front();
        QCOMPARE(def->objectName(), defaultButton);
        // "編集開始" of the mail dialog waits for a recipient; here only the key is in question.
        def->setEnabled(true);
        QSignalSpy pressed(def, &QAbstractButton::clicked);
        d->findChild<QWidget*>(tabOrder.front())->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(pressed.size(), 1);

        QVERIFY(showActive(d));
        d->setResult(QDialog::Accepted);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));

        if (cancelButton.isEmpty()) return;
        QVERIFY(showActive(d));
        d->setResult(QDialog::Accepted);
        for (int i = 0; i < 20 && focusName() != cancelButton; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), cancelButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
    }

    // Each command's dialog opens with the keyboard in its first field: the room name of the room
    // message, the callsign of the settings, the member list of the mail, the title of the mail
    // form, and the connect button of the call's confirmation.
    void commandsOpenTheirDialogsInTheFirstField() {
        Program program(prompter);
        MainWindow& form = program.mainWindow();
        QVERIFY(showActive(&form));
        QStringList focused;
        auto note = [&](QDialog& d) {
            if (!showActive(&d)) return int(QDialog::Rejected);
            focused << d.objectName() + u':' + focusName();
            // Leave the focus on another control, so the next opening has to put it back.
            QWidget* other = QApplication::focusWidget()->previousInFocusChain();
            while (!(other->focusPolicy() & Qt::TabFocus)) other = other->previousInFocusChain();
            other->setFocus();
            d.hide();
            return int(QDialog::Rejected);
        };
        for (int round = 0; round < 2; ++round) {
            prompter.dialogs.push_back(note);
            menuItem(form, "K7")->trigger();
            prompter.dialogs.push_back(note);
            menuItem(form, "K2")->trigger();
            prompter.dialogs.push_back(note);
            menuItem(form, "K5")->trigger();
            prompter.dialogs.push_back(note);
            menuItem(form, "Aboutthisapplication1")->trigger();
            // The mail: a recipient typed and added by keyboard, then "編集開始" by Enter.
            prompter.dialogs.push_back([&](QDialog& d) {
                note(d);
                if (!showActive(&d)) return int(QDialog::Rejected);
                d.findChild<QWidget*>(QStringLiteral("Edit1"))->setFocus();
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("JR1ABC"));
                d.findChild<QWidget*>(QStringLiteral("BitBtn1"))->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                return d.result();
            });
            prompter.dialogs.push_back(note);
            menuItem(form, "KW1")->trigger();
        }
        const QStringList once{"BtnBottomDlg1:Edit1", "SetUp:CallSign",        "OKBottomDlg:OKBtn",
                               "AboutBox:OKButton",   "BtnBottomDlg:ListBox2", "Form6:Edit1"};
        QCOMPARE(focused, once + once);
    }

    // The main window: the tree has the keyboard at start, Tab goes on to the viewer and the
    // toolbar's buttons and back.
    void mainWindowByTab() {
        Program program(prompter);
        MainWindow& form = program.mainWindow();
        QVERIFY(showActive(&form));
        QStringList walked{focusName()};
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << focusName();
        }
        QCOMPARE(walked, (QStringList{"sheet", "View", "ExplorerButton1", "ExplorerButton2", "ExplorerButton3",
                                      "ExplorerButton4", "ExplorerButton5", "ExplorerButton6", "sheet"}));

        // The help is a window of its own; Escape closes it as it closes a dialog.
        QTest::keyClick(&form, Qt::Key_H, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_U);
        auto* help = form.findChild<QWidget*>(QStringLiteral("HelpWindow"));
        QVERIFY(help);
        QVERIFY(showActive(help));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!help->isVisible());
    }

    void everyToolbarCommandIsAMenuItem_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("item");
        for (const auto& [button, item] : {std::pair{"ExplorerButton1", "KUpLoad1"},
                                           {"ExplorerButton2", "KW1"},
                                           {"ExplorerButton3", "K6"},
                                           {"ExplorerButton4", "KO1"},
                                           {"ExplorerButton5", "KR1"},
                                           {"ExplorerButton6", "K2"}}) {
            QTest::newRow(button) << QString::fromUtf8(button) << QString::fromUtf8(item);
        }
    }

    void everyToolbarCommandIsAMenuItem() {
        QFETCH(QString, button);
        QFETCH(QString, item);
        Program program(prompter);
        MainWindow& form = program.mainWindow();
        // What a command did: what it asked, which windows it showed, which files the editor got.
        auto run = [&](const std::function<void()>& command) {
            prompter.asked.clear();
            std::filesystem::remove(dir->file("starts"));
            command();
            QStringList effect;
            for (const auto& asked : prompter.asked) effect << asked.kind + u':' + asked.text;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w != &form && !qobject_cast<QMenu*>(w)) effect << w->objectName();
                w->hide();
            }
            if (button == QStringLiteral("ExplorerButton4")) {
                if (!QTest::qWaitFor([&] { return std::filesystem::exists(dir->file("starts")); }, 60000))
                    effect << "no editor";
                effect << QString::fromStdString(fileBytes(dir->file("starts")));
            }
            return effect;
        };
        const QStringList byButton = run([&] { toolbarButton(form, button)->click(); });
        const QStringList byItem = run([&] { menuItem(form, item)->trigger(); });
        QVERIFY(!byButton.isEmpty());
        QCOMPARE(byItem, byButton);
        // The item is reached from the keyboard: its menu's mnemonic and its own.
        QVERIFY(!QKeySequence::mnemonic(menuItem(form, item)->text()).isEmpty());
    }

    // (b) One round by keyboard alone: the file command through its menu mnemonic, the article
    // by arrow keys, the reply by Ctrl+R with the real editor, the question answered OK.
    void aRoundByKeyboardAlone() {
        Program program(prompter);
        MainWindow& form = program.mainWindow();
        MouseWatch mice;
        qApp->installEventFilter(&mice);
        QVERIFY(showActive(&form));
        QCOMPARE(focusName(), QStringLiteral("sheet"));

        prompter.files.push_back(QString::fromStdString(dir->file("capture.log")));
        QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("File1"));
        QTest::keyClick(menu, Qt::Key_U);
        QCOMPARE(prompter.texts(QStringLiteral("file")).size(), 1);
        QVERIFY(form.state().outline.findFirstByText("SALON #0121/JR1ABC  [Meeting ]") != kNoNode);

        // Back in the tree: Down to the first node, the room, Right opens it, Down to its article.
        QTRY_COMPARE(focusName(), QStringLiteral("sheet"));
        QTreeView* treeView = form.parts().tree;
        QStringList current;
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down}) {
            QTest::keyClick(treeView, key);
            current << treeView->currentIndex().data().toString();
        }
        QCOMPARE(current, (QStringList{"    [MAIL]    : JA1ABC局宛のメールが届きます.", "  1. SALON    : room",
                                       "  1. SALON    : room", "SALON #0121/JR1ABC  [Meeting ]"}));
        QCOMPARE(form.parts().viewer->toPlainText(), QStringLiteral("hello\n----- End of Message -----"));

        prompter.answers.push_back(true);
        QTest::keyClick(treeView, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(prompter.texts(QStringLiteral("question")),
                 QStringList{QStringLiteral("アップロードファイルに書き込みますか？")});
        QCOMPARE(
            fileBytes(dir->file("up/UpFile.TXT")),
            Bytes("W SALON\r\nRe: Meeting \r\n>hello\r\n>----- End of Message -----\r\ntyped\r\nde JA1ABC\r\n.\r\n"));
        QVERIFY(!std::filesystem::exists(dir->file("work/tmp.$$$")));
        qApp->removeEventFilter(&mice);
        QCOMPARE(mice.events, 0);
    }

    // (c) What is new by keyboard alone: the tree's rows say what is unread, 次の未読 by its
    // menu's mnemonic and its own shows the first unread article, and Space at the end of the
    // viewer's text goes on to the next.
    void nextUnreadByKeyboardAlone() {
        writeFileAtomic(dir->file("capture.log"), kCapture +
                                                      "[SALON 0122] JH1XYZ 26/12/20 09:02      5 Antenna\r\nworld\r\n"
                                                      "----- End of Message -----\r\nSALON>B\r\n");
        Program program(prompter);
        MainWindow& form = program.mainWindow();
        MouseWatch mice;
        qApp->installEventFilter(&mice);
        QVERIFY(showActive(&form));
        prompter.files.push_back(QString::fromStdString(dir->file("capture.log")));
        QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_U);
        QTRY_COMPARE(focusName(), QStringLiteral("sheet"));

        // What a screen reader is told of each row shown: its text and its unread state.
        auto rows = [&] {
            QAccessibleInterface* tree = accessible(form.parts().tree);
            QStringList said;
            for (int i = 0; i < tree->childCount(); ++i) {
                QAccessibleInterface* row = tree->child(i);
                const QString description = row->text(QAccessible::Description);
                said << row->text(QAccessible::Name) + (description.isEmpty() ? QString() : u'|' + description);
            }
            return said;
        };
        QVERIFY2(rows().contains(QStringLiteral("  1. SALON    : room|未読 2件")), qPrintable(rows().join(u'/')));

        QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("Mail1"));
        QTest::keyClick(menu, Qt::Key_U);
        QTreeView* treeView = form.parts().tree;
        QCOMPARE(treeView->currentIndex().data().toString(), QStringLiteral("SALON #0121/JR1ABC  [Meeting ]"));
        QCOMPARE(form.parts().viewer->toPlainText(), QStringLiteral("hello\n----- End of Message -----"));
        const QStringList opened = rows();
        QVERIFY2(opened.contains(QStringLiteral("  1. SALON    : room|未読 1件")) &&
                     opened.contains(QStringLiteral("SALON #0121/JR1ABC  [Meeting ]")) &&
                     opened.contains(QStringLiteral("SALON #0122/JH1XYZ  [Antenna ]|未読")),
                 qPrintable(opened.join(u'/')));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("View"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(treeView->currentIndex().data().toString(), QStringLiteral("SALON #0122/JH1XYZ  [Antenna ]"));
        QCOMPARE(form.parts().viewer->toPlainText(), QStringLiteral("world\n----- End of Message -----"));
        QCOMPARE(focusName(), QStringLiteral("View"));
        QVERIFY(rows().contains(QStringLiteral("  1. SALON    : room")));
        // All read: the command is off, and says so.
        QAction* next = menuItem(form, "NextUnread1");
        QVERIFY(!next->isEnabled());
        QVERIFY(accessible(toolbarButton(form, "ExplorerButton7"))->state().disabled);
        qApp->removeEventFilter(&mice);
        QCOMPARE(mice.events, 0);
    }

    // The find bar by keyboard alone: Ctrl+F opens it in its field, Enter searches and goes to
    // the first article found, F3 and Shift+F3 step round the list, the list's own arrow keys go
    // to an article, Escape closes the bar and the tree has the keyboard again. A screen reader
    // hears the field's name, the count and the articles found.
    void theFindBarByKeyboardAlone() {
        writeFileAtomic(dir->file("find.log"),
                        "SALON>N1\r\n[SALON 0121] JR1ABC 26/12/20 09:01      5 Meeting\r\nhello\r\n----- End of "
                        "Message -----\r\n[SALON 0122] JR1ABC 26/12/20 09:02     16 Lunch\r\nthe meeting room\r\n"
                        "----- End of Message -----\r\n[SALON 0123] JR1ABC 26/12/20 09:03      4 Other\r\n"
                        "\x83\x6d\x83\x65\r\n----- End of Message -----\r\nSALON>B\r\n");
        Program program(prompter);
        MainWindow& form = program.mainWindow();
        prompter.files.push_back(QString::fromStdString(dir->file("find.log")));
        menuItem(form, "KUpLoad1")->trigger();
        MouseWatch mice;
        qApp->installEventFilter(&mice);
        QVERIFY(showActive(&form));
        QTRY_COMPARE(focusName(), QStringLiteral("sheet"));
        QTreeView* tree = form.parts().tree;
        QPlainTextEdit* viewer = form.parts().viewer;
        auto* count = form.findChild<QLabel*>(QStringLiteral("FindCount"));
        QVERIFY(count);
        auto current = [&] { return tree->currentIndex().data().toString(); };
        auto marked = [&] {
            QStringList texts;
            for (const QTextEdit::ExtraSelection& mark : viewer->extraSelections()) texts << mark.cursor.selectedText();
            return texts;
        };

        QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focusName(), QStringLiteral("FindText"));
        QCOMPARE(accessible(QApplication::focusWidget())->text(QAccessible::Name), QStringLiteral("検索する文字列"));
        // Letters of either case.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("MEet"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(current(), QStringLiteral("SALON #0121/JR1ABC  [Meeting ]"));
        QCOMPARE(viewer->toPlainText(), QStringLiteral("hello\n----- End of Message -----"));
        QCOMPARE(accessible(count)->text(QAccessible::Name), QStringLiteral("1 / 2 件"));
        QAccessibleInterface* results = accessible(form.findChild<QWidget*>(QStringLiteral("FindResults")));
        QStringList found;
        for (int i = 0; i < results->childCount(); ++i) found << results->child(i)->text(QAccessible::Name);
        QCOMPARE(found, (QStringList{"SALON #0121/JR1ABC  [Meeting ]", "SALON #0122/JR1ABC  [Lunch ]"}));
        QCOMPARE(focusName(), QStringLiteral("FindText"));

        // F3 goes on to the match in the text, which is marked in the viewer; the text stays plain.
        QStringList steps;
        for (const auto modifier : {Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier, Qt::ShiftModifier}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, modifier);
            steps << current().mid(7, 4) + u':' + marked().join(u',');
        }
        QCOMPARE(steps, (QStringList{"0122:meet", "0121:", "0122:meet", "0121:"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QCOMPARE(viewer->toPlainText(), QStringLiteral("the meeting room\n----- End of Message -----"));
        QCOMPARE(viewer->textCursor().selectedText(), QString());

        // Enter again steps as F3 does; the list is reached by Tab and its arrow keys go to an article.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(current(), QStringLiteral("SALON #0121/JR1ABC  [Meeting ]"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("FindResults"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(current(), QStringLiteral("SALON #0122/JR1ABC  [Lunch ]"));
        QCOMPARE(accessible(count)->text(QAccessible::Name), QStringLiteral("2 / 2 件"));

        // Tab into the field selects what it holds, so typing replaces it. Nothing found is said;
        // Escape closes the bar and the tree has the keyboard again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QStringLiteral("FindText"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(accessible(count)->text(QAccessible::Name), QStringLiteral("見つかりません"));
        QCOMPARE(results->childCount(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!form.findChild<QWidget*>(QStringLiteral("FindBar"))->isVisible());
        QCOMPARE(focusName(), QStringLiteral("sheet"));
        QVERIFY(viewer->extraSelections().isEmpty());
        // Ctrl+F opens it again with what was typed selected, to be typed over.
        QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focusName(), QStringLiteral("FindText"));
        QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget())->selectedText(), QStringLiteral("zz"));
        qApp->removeEventFilter(&mice);
        QCOMPARE(mice.events, 0);
    }

    // The first-run wizard by keyboard: Enter goes on, each page starts in its field, Tab leaves
    // the room list, and "[完了]" writes the settings.
    void theWizardByKeyboardAlone() {
        writeFileAtomic(dir->file("MirWiz.flg"), "");
        QStringList focused;
        prompter.dialogs.push_back([&](QDialog& wizard) {
            if (!showActive(&wizard)) return int(QDialog::Rejected);
            focused << focusName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            focused << focusName();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("JA1XYZ"));
            for (int page = 2; page <= 5; ++page) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                focused << focusName();
            }
            for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            focused << focusName();
            for (int page = 6; page <= 7; ++page) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                focused << focusName();
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return wizard.result();
        });
        Program program(prompter);
        QCOMPARE(focused, (QStringList{"NextButton1", "Edit5", "Edit6", "Edit8", "Edit9", "Memo12", "NextButton6",
                                       "LinkSerial", "AllSetting"}));
        QVERIFY(fileBytes(dir->file("MIRVIEW.INI")).find("CallSign=JA1XYZ\r\n") != Bytes::npos);
    }

    // Labels whose text the program changes are read by that text, so the change is announced.
    void changingLabelsAreReadByTheirText() {
        Program program(prompter);
        MainWindow& form = program.mainWindow();
        auto* info = form.findChild<CallProgressDialog*>(QStringLiteral("InfoTerm"));
        info->showProgress(info->beginCall(), QStringLiteral("コネクトしました。"));
        QCOMPARE(accessible(info->stageLabel())->text(QAccessible::Name), QStringLiteral("コネクトしました。"));
        QVERIFY(!accessible(info->stageLabel())->text(QAccessible::Description).isEmpty());

        auto* mail = form.findChild<MailFormDialog*>(QStringLiteral("Form6"));
        mail->prepare(QStringLiteral("JR1ABC | "), QFont());
        auto* to = mail->findChild<QLabel*>(QStringLiteral("Label1"));
        QCOMPARE(accessible(to)->text(QAccessible::Name), QStringLiteral("JR1ABC | "));

        prompter.files.push_back(QString::fromStdString(dir->file("capture.log")));
        menuItem(form, "KUpLoad1")->trigger();
        QCOMPARE(accessible(form.parts().stateLabel)->text(QAccessible::Name), QStringLiteral("待機中"));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
