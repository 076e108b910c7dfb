// The composing commands in their windows, with a real child process as the editor and the
// scripted prompter in place of every modal box.

#include <sys/stat.h>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <map>

#include "core/settings/ProfileFile.h"
#include "core/settings/Settings.h"
#include "tests/support/InputMethod.h"
#include "tests/support/NamedControls.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"
#include "ui/common/MainWindowParts.h"
#include "ui/common/OutlineModel.h"
#include "ui/common/QtText.h"
#include "ui/compose/Composer.h"
#include "ui/compose/MailAddresseeDialog.h"
#include "ui/compose/MailFormDialog.h"
#include "ui/compose/MemberListWindow.h"
#include "ui/compose/RoomMessageDialog.h"

using namespace mirview;
using test::commitText;
using test::fileBytes;
using test::namedChild;

namespace {

// Runs the reply, room message, mail, member list and upload-file commands of a Composer in a
// temporary directory and compares the bytes they leave in the upload file. For each test, init
// builds the state, two stored articles, the widgets and the dialogs, and cleanup deletes them
// again. A test queues its answers and dialog callbacks on the prompter before it calls a command,
// because the command runs through its dialogs and questions inside that call. A callback finds
// the dialog's controls with one of the control structs, acts as the user would and returns the
// dialog's result. Afterwards the test looks at the upload file, the work file and what the
// prompter recorded.
bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The controls of the composing dialogs, found by their object names.
struct RoomMessageControls {
    // The line edit is taken from the combo box, so roomChoice has to stay declared before room:
    // members are initialised in the order of their declaration, not in the order of this list.
    explicit RoomMessageControls(QWidget& dialog)
        : roomChoice(namedChild<QComboBox>(dialog, "Edit1")),
          room(roomChoice->lineEdit()),
          title(namedChild<QLineEdit>(dialog, "Edit2")),
          startEditing(namedChild<QPushButton>(dialog, "Button1")) {}
    QComboBox* roomChoice;
    QLineEdit* room;
    QLineEdit* title;
    QPushButton* startEditing;
};

// The same object names recur in the composing dialogs with other roles: "BitBtn1" adds a
// recipient here and writes the mail in the mail form, and "Edit1" is the callsign here but the
// title there. The struct must therefore be given the dialog it is meant for.
struct AddresseeControls {
    explicit AddresseeControls(QWidget& dialog)
        : userCall(namedChild<QLabel>(dialog, "Calls")),
          members(namedChild<QListWidget>(dialog, "ListBox2")),
          candidate(namedChild<QLineEdit>(dialog, "Edit1")),
          add(namedChild<QPushButton>(dialog, "BitBtn1")),
          remove(namedChild<QPushButton>(dialog, "BitBtn2")),
          recipients(namedChild<QListWidget>(dialog, "ListBox1")),
          startEditing(namedChild<QPushButton>(dialog, "OKBtn")) {}
    QLabel* userCall;
    QListWidget* members;
    QLineEdit* candidate;
    QPushButton* add;
    QPushButton* remove;
    QListWidget* recipients;
    QPushButton* startEditing;
};

struct MailFormControls {
    explicit MailFormControls(QWidget& dialog)
        : recipients(namedChild<QLabel>(dialog, "Label1")),
          title(namedChild<QLineEdit>(dialog, "Edit1")),
          text(namedChild<QPlainTextEdit>(dialog, "Memo1")),
          write(namedChild<QPushButton>(dialog, "BitBtn1")) {}
    QLabel* recipients;
    QLineEdit* title;
    QPlainTextEdit* text;
    QPushButton* write;
};

// The addressee dialog as a user fills it for one recipient: typed, added, then "編集開始".
std::function<int(QDialog&)> mailTo(const QString& callsign) {
    // The callsign is captured by value because the callback runs later, when writeMail opens the
    // dialog, and by then the argument of mailTo is gone.
    return [callsign](QDialog& dialog) {
        const AddresseeControls controls(dialog);
        controls.candidate->setText(callsign);
        controls.add->click();
        controls.startEditing->click();
        return dialog.result();
    };
}

struct MemberListControls {
    explicit MemberListControls(QWidget& window)
        : members(namedChild<QListWidget>(window, "ListBox1")), confirm(namedChild<QPushButton>(window, "Button1")) {}
    QListWidget* members;
    QPushButton* confirm;
};

// Shift-JIS has no code for this character, so a title that holds it is refused by the
// room-message dialog and by the mail form.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");
// A finished block, put in the upload file before a command runs. A new block must land in front
// of it, and a cancelled or failed command must leave it byte for byte as it was.
const Bytes kOlderBlock = "W QA\r\nolder\r\nde JA1ABC\r\n.\r\n";

}  // namespace

// Qt Test calls init before and cleanup after each test function, and once per row where a slot of
// the same name with "_data" supplies rows. No test sees the files, settings or dialogs of
// another.
class ComposeWindowTest : public QObject {
    Q_OBJECT

private:
    // Plain pointers, since one test object serves all the tests: init creates the objects anew
    // and cleanup deletes them in an order that matters.
    test::TempDir* dir = nullptr;
    ProgramState* state = nullptr;
    test::ScriptedPrompter* prompter = nullptr;
    MainWindowParts* parts = nullptr;
    QMainWindow* window = nullptr;
    // The live settings the composing commands read: editor, work directory, signature, mark.
    Settings* live = nullptr;
    // The dialogs are children of the window and go with it, so cleanup has no delete for them.
    MailFormDialog* form6 = nullptr;
    MailAddresseeDialog* addressees = nullptr;
    MemberListWindow* members = nullptr;
    RoomMessageDialog* roomMessage = nullptr;
    Composer* composer = nullptr;
    // Node ids set by init: the SALON room with one article below it, and the mail node with one
    // mail below it. The mail branch behaves differently, as a reply there goes to the author and
    // a new room message starts with no room.
    NodeId roomNode = kNoNode;
    NodeId articleNode = kNoNode;
    NodeId mailNode = kNoNode;
    NodeId mailArticle = kNoNode;
    Lines articleText;

    // The upload setting holds the directory with its final slash, "up/", and the program adds
    // this file name to it.
    std::string upload() const { return dir->file("up/UpFile.TXT"); }
    // The name is simply appended, so tmpDir must end with a slash, as the one set in init does.
    std::string workFile() const { return live->tmpDir + "tmp.$$$"; }

    // An editor script in a directory whose name has a blank; it is given "--flag" before the
    // file, through the editor setting.
    void useEditor(const std::string& body) {
        // The body sees "--flag" as $1 and the file to edit as $2. If the setting were split in
        // the wrong place, or its argument dropped, the first test in the script would end it with
        // status 3 before the body ran.
        const std::string script = dir->file("editor dir/edit.sh");
        writeFileAtomic(script, "#!/bin/sh\n[ \"$1\" = --flag ] || exit 3\n" + body);
        ::chmod(script.c_str(), 0755);
        // The quotes keep the path with its blank together as the program name; what follows them
        // is passed as an argument of its own.
        live->editorPath = "\"" + script + "\" --flag";
    }

    // Finds one of the four dialogs by object name, so that data rows can name a dialog as text
    // although the dialogs do not exist yet when the rows are made.
    QDialog* dialogNamed(const QString& objectName) const {
        for (QDialog* dialog : std::initializer_list<QDialog*>{form6, addressees, members, roomMessage}) {
            if (dialog->objectName() == objectName) return dialog;
        }
        // qFatal ends the process, so callers get a valid dialog and need no null check.
        qFatal("no dialog %s", qPrintable(objectName));
    }

    // Makes the node current in the tree, which is where the commands find the article or room
    // they work on. A test that skips this runs its command with nothing chosen.
    void select(NodeId node) { parts->tree->setCurrentIndex(parts->model->indexOf(node)); }

    // A real click in the middle of the row, sent to the viewport because that is the widget which
    // receives a list's mouse events. The row must exist and the dialog should be shown first, so
    // that the rows have their places.
    static void clickRow(QListWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    // The room-message dialog filled in and confirmed.
    void scriptRoomDialog(const QString& room, const QString& title) {
        // Queued here and run when the command opens the dialog, hence the copies of both texts.
        // Setting the room replaces whatever room the dialog started with.
        prompter->dialogs.push_back([room, title](QDialog& dialog) {
            dialog.show();
            const RoomMessageControls controls(dialog);
            controls.room->setText(room);
            controls.title->setText(title);
            controls.startEditing->click();
            return dialog.result();
        });
    }

private slots:
    void init() {
        dir = new test::TempDir;
        // "up" and "editor dir" exist from the start. The directory "missing" is never made, and
        // the tests of a failing write point the upload setting at it.
        std::filesystem::create_directory(dir->file("up"));
        std::filesystem::create_directory(dir->file("editor dir"));
        // The name is full of characters a shell would act on: a blank, a dollar sign, a
        // semicolon, a quote and backquotes. The work file's path must still reach the editor as
        // one unchanged argument, which the reply test checks.
        const std::string work = dir->file("work $HOME;'q`x`/");
        std::filesystem::create_directory(work);

        state = new ProgramState;
        state->programDir = dir->path();
        state->userCall = "JA1ABC";
        // Out of alphabetical order, so that the sorted lists in the dialogs (JE1QRP, JH1XYZ,
        // JR1ABC) can be told from a plain copy.
        state->members = {"JR1ABC", "JE1QRP", "JH1XYZ"};
        // The upload directory comes from this file when a command runs, not when the composer is
        // built: two tests change "UpFile" after init and see the change take effect. Editor, work
        // directory, signature and quote mark come from the live settings instead.
        const ProfileFile settings(state->settingsPath());
        settings.writeString("Data", "CallSign", "JA1ABC");
        settings.writeString("Dir", "UpFile", dir->file("up/"));
        settings.writeString("Font", "Name", "SYSTEM");
        settings.writeInteger("Font", "Size", 12);

        state->roomNames() = {"  1. SALON    : room"};
        // The room names must be set before this call, since the top level is built from them. The
        // mail node comes first and SALON second, which the two lines below rely on.
        buildTopLevel(*state);
        mailNode = state->outline.topLevel()[0];
        roomNode = state->outline.topLevel()[1];
        // Stored bytes as the capture held them: double-byte text, a lone lead byte, control bytes.
        articleText = {"\x83\x41\x83\x93\x83\x65\x83\x69", "", "bad \x82", std::string("ctl \x01\x00\x1b x", 9), "end"};
        // The texts are numbered from 1 in the order they are added, and the last arguments of the
        // two addChild calls below refer to those numbers. Swapping the addLines calls would
        // exchange the two articles.
        state->articles.addLines(articleText);
        state->articles.addLines({"mail text"});
        // The title keeps its blank before the closing bracket, so the reply's title line is "Re:
        // Meeting " with a blank at the end.
        articleNode = state->outline.addChild(roomNode, "SALON #0123/QQ1ABC  [Meeting ]", 1);
        // The author's callsign has five letters in a field of six, followed by two blanks. A
        // reply takes the whole field, which gives "W JR1AB " with one blank at the end.
        mailArticle = state->outline.addChild(mailNode, "JA1ABC #0003/JR1AB   [hello ]", 2);

        prompter = new test::ScriptedPrompter;
        parts = new MainWindowParts{*state, *prompter};
        window = new QMainWindow;
        parts->window = window;
        parts->tree = new QTreeView(window);
        parts->model = new OutlineModel(state->outline, window);
        parts->tree->setModel(parts->model);
        parts->viewer = new QPlainTextEdit(window);
        // A known text, so a test can tell whether a command emptied the viewer or left it alone.
        parts->viewer->setPlainText(QStringLiteral("shown article"));

        // The composer and the addressee dialog are given this object itself, so a test may still
        // change the editor after init.
        live = new Settings;
        live->tmpDir = work;
        live->sign = "de JA1ABC";
        live->inyou = ">";
        form6 = new MailFormDialog(*prompter, window);
        addressees = new MailAddresseeDialog(*parts, *live, window);
        // Links the two mail dialogs before any command runs: after the addressees are chosen, the
        // mail goes on in this form.
        addressees->setMailForm(*form6);
        members = new MemberListWindow(window);
        roomMessage = new RoomMessageDialog(*prompter, window);
        composer = new Composer(*parts, *live, *addressees, *members, *roomMessage);
    }

    // Users go before what they use: the composer first, then the window with its tree, model,
    // viewer and dialogs, and after them the settings, parts, prompter and state these were built
    // on. Deleting the state earlier would leave the model with an outline that is gone.
    void cleanup() {
        delete composer;
        delete window;
        delete live;
        delete parts;
        delete prompter;
        delete state;
        delete dir;
    }

    void replyQuotesTheStoredBytesAndPutsTheBlockOnTop() {
        // The older file stops in the middle of a line. The expected result below shows that this
        // line gets its CR LF when the file is written again.
        writeFileAtomic(upload(), kOlderBlock + "last line without end");
        // The script records its argument count and the file's path, copies the file as it was
        // handed over, then waits for "go" before it adds the answer. That pause lets the test
        // look at the windows while the editor is still running.
        useEditor("printf '%s' \"$#\" > '" + dir->file("argc") +
                  "'\n"
                  "printf '%s' \"$2\" > '" +
                  dir->file("arg") +
                  "'\n"
                  "cp \"$2\" '" +
                  dir->file("seen") +
                  "'\n"
                  "while [ ! -e '" +
                  dir->file("go") +
                  "' ]; do sleep 0.02; done\n"
                  "printf 'my answer\\r\\n' >> \"$2\"\n");
        prompter->answers = {true};
        select(articleNode);

        // Starts as true so that the check below fails unless the timer really ran and found both
        // windows disabled.
        bool enabledWhileEditing = true;
        // The timer fires in the event loop that runs while the command waits for the editor. It
        // must be set before writeReply, and it must create "go", or the script would wait forever
        // and the command would not return.
        QTimer::singleShot(0, [&] {
            enabledWhileEditing = window->isEnabled() || roomMessage->isEnabled();
            writeFileAtomic(dir->file("go"), "");
        });
        composer->writeReply();

        QVERIFY(!enabledWhileEditing);
        QVERIFY(window->isEnabled() && roomMessage->isEnabled());
        QCOMPARE(fileBytes(dir->file("argc")), Bytes("2"));
        QCOMPARE(fileBytes(dir->file("arg")), workFile());
        // Quoting puts the mark before each line, so an empty line becomes ">" alone, and the lone
        // lead byte and the control bytes pass through unconverted. The length 12 is given because
        // the line holds a zero byte, at which a plain literal would stop: 5 + 3 + 2 characters
        // and CR LF.
        const Bytes quoted = ">\x83\x41\x83\x93\x83\x65\x83\x69\r\n>\r\n>bad \x82\r\n" +
                             std::string(">ctl \x01\x00\x1b x\r\n", 12) + ">end\r\n";
        QCOMPARE(fileBytes(dir->file("seen")), quoted);
        // A block is the command line, the title, the text from the editor, the signature and a
        // lone dot, and the older content follows it.
        QCOMPARE(fileBytes(upload()), "W SALON\r\nRe: Meeting \r\n" + quoted + "my answer\r\nde JA1ABC\r\n.\r\n" +
                                          kOlderBlock + "last line without end\r\n");
        QVERIFY(!exists(workFile()));
        QVERIFY(parts->viewer->toPlainText().isEmpty());
        // The prompter records dialogs, messages and questions in one list, so a size of 1 means
        // that nothing but this question came up.
        QCOMPARE(prompter->asked.size(), std::size_t(1));
        QCOMPARE(prompter->asked[0].caption, QStringLiteral("MView1.00"));
        QCOMPARE(prompter->asked[0].text, QStringLiteral("アップロードファイルに書き込みますか？"));
    }

    // Under the mail node, the command line names the author taken from the node's text instead of
    // a room. The editor does nothing here, so the quotation alone becomes the text.
    void replyToAMailGoesToItsAuthor() {
        useEditor("");
        prompter->answers = {true};
        select(mailArticle);
        composer->writeReply();
        QCOMPARE(fileBytes(upload()), Bytes("W JR1AB \r\nRe: hello \r\n>mail text\r\nde JA1ABC\r\n.\r\n"));
    }

    // A room node has no article to answer. The command must stop before it clears the viewer,
    // writes a work file or asks anything.
    void replyOnARoomNodeDoesNothing() {
        useEditor("exit 0\n");
        select(roomNode);
        composer->writeReply();
        QVERIFY(prompter->asked.empty());
        QCOMPARE(parts->viewer->toPlainText(), QStringLiteral("shown article"));
        QVERIFY(!exists(workFile()));
    }

    // Declining the ordinary question throws the text away together with the work file. Declining
    // the question about a lone dot keeps the work file, as a later test shows.
    void cancelAtTheQuestionWritesNothingAndDeletesTheWorkFile() {
        writeFileAtomic(upload(), kOlderBlock);
        useEditor("printf 'x\\r\\n' >> \"$2\"\n");
        prompter->answers = {false};
        select(articleNode);
        composer->writeReply();
        QCOMPARE(fileBytes(upload()), kOlderBlock);
        QVERIFY(!exists(workFile()));
    }

    void roomMessageTakesTheTextFromTheEditor() {
        writeFileAtomic(upload(), kOlderBlock);
        // Unlike a reply, a room message gives the editor a file that does not exist yet. If one
        // were there, the script would leave with status 4 and write no text.
        useEditor("[ -e \"$2\" ] && exit 4\nprintf 'hello\\r\\n\\r\\n.\\r\\nbye\\r\\n' > \"$2\"\n");
        prompter->answers = {true, true};  // the dot line on line 3 is asked about
        scriptRoomDialog(QStringLiteral("SALON"), QStringLiteral("週末"));
        composer->writeRoomMessage();
        QVERIFY(parts->viewer->toPlainText().isEmpty());
        // The room dialog is entry 0, the question whether to write is entry 1 and the question
        // about the dot line is last. The line number counts the text alone: "hello", an empty
        // line, then ".".
        QCOMPARE(prompter->asked.size(), std::size_t(3));  // the dialog and two questions
        QCOMPARE(prompter->asked[1].caption, QStringLiteral("ミルカログビュワー"));
        QCOMPARE(prompter->asked.back().caption, QStringLiteral("ミルカログビュワー"));
        QVERIFY(prompter->asked.back().text.startsWith(QStringLiteral("本文に「.」だけの行があります。（3 行目）")));
        QCOMPARE(fileBytes(upload()),
                 "W SALON\r\n\x8f\x54\x96\x96\r\nhello\r\n\r\n.\r\nbye\r\nde JA1ABC\r\n.\r\n" + kOlderBlock);
        QVERIFY(!exists(workFile()));
    }

    void roomMessageStartsWithTheChosenRoomAndOffersTheRoomList_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("room");
        QTest::newRow("nothing chosen") << QString() << QString();
        QTest::newRow("a room node") << "room"
                                     << "SALON";
        QTest::newRow("an article") << "article"
                                    << "SALON";
        // Nodes on the mail side give no room, so the field starts empty even though something is
        // chosen.
        QTest::newRow("the mail node") << "mail node" << QString();
        QTest::newRow("a mail") << "mail" << QString();
    }

    void roomMessageStartsWithTheChosenRoomAndOffersTheRoomList() {
        QFETCH(QString, chosen);
        QFETCH(QString, room);
        // The room list as the file holds it now, not as the tree was built.
        writeFileAtomic(state->roomListPath(), "  1. SALON    : room\r\n  2. INFO     : news\r\n\r\n  8. QA\r\n");
        // The rows cannot hold node ids, as init creates the nodes after the rows are made. They
        // hold names, which this map turns into the ids of the current run.
        const std::map<QString, NodeId> nodes = {
            {"room", roomNode}, {"article", articleNode}, {"mail node", mailNode}, {"mail", mailArticle}};
        if (!chosen.isEmpty()) select(nodes.at(chosen));
        QString shown;
        QStringList offered;
        bool selected = false;
        // Capturing by reference works because the callback runs inside writeRoomMessage below,
        // while these variables still exist.
        prompter->dialogs.push_back([&](QDialog& dialog) {
            dialog.show();
            const RoomMessageControls controls(dialog);
            shown = controls.room->text();
            // The starting room has to be selected in full, so that typing replaces it. With an
            // empty room both sides are empty and the check holds as well.
            selected = controls.room->selectedText() == shown;
            for (int i = 0; i < controls.roomChoice->count(); ++i) offered << controls.roomChoice->itemText(i);
            return int(QDialog::Rejected);
        });
        composer->writeRoomMessage();
        QCOMPARE(shown, room);
        QVERIFY(selected);
        // "INFO" and "QA" are in the file but not in the names the tree was built from. The file's
        // empty line offers no room, and "QA" is taken although no colon or note follows it.
        QCOMPARE(offered, (QStringList{"SALON", "INFO", "QA"}));
    }

    void roomMessageTakesARoomChosenOrTypedAsItStands_data() {
        // The index counts from 0, so 1 picks INFO from a list of SALON and INFO.
        QTest::addColumn<int>("pick");  // the offered room picked, or -1
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("commandLine");
        QTest::newRow("picked from the list") << 1 << QString() << QByteArray("W INFO");
        QTest::newRow("a room not in the list, typed") << -1 << "NEWROOM" << QByteArray("W NEWROOM");
        // The room goes into the command line as typed: no change to capitals, and no check
        // against the list. Even an emptied field is accepted and gives "W " with nothing after
        // it.
        QTest::newRow("typed in small letters, Enter") << -1 << "info" << QByteArray("W info");
        QTest::newRow("emptied") << -1 << "" << QByteArray("W ");
    }

    void roomMessageTakesARoomChosenOrTypedAsItStands() {
        QFETCH(int, pick);
        QFETCH(QString, typed);
        QFETCH(QByteArray, commandLine);
        writeFileAtomic(state->roomListPath(), "  1. SALON    : room\r\n  2. INFO     : news\r\n");
        useEditor("printf 'body\\r\\n' > \"$2\"\n");
        prompter->answers = {true};
        select(articleNode);
        prompter->dialogs.push_back([&](QDialog& dialog) {
            dialog.show();
            const RoomMessageControls controls(dialog);
            controls.title->setText(QStringLiteral("t"));
            if (pick >= 0) {
                controls.roomChoice->setCurrentIndex(pick);
                controls.startEditing->click();
            } else {
                // Typed over the chosen room, which starts selected; Enter starts the editor.
                controls.room->setFocus();
                controls.room->selectAll();
                // Typing an empty text presses no key and would leave the selected SALON in place,
                // so the empty case deletes it first.
                if (typed.isEmpty()) QTest::keyClick(controls.room, Qt::Key_Delete);
                QTest::keyClicks(controls.room, typed);
                QTest::keyClick(controls.room, Qt::Key_Return);
            }
            return dialog.result();
        });
        composer->writeRoomMessage();
        QCOMPARE(fileBytes(upload()), commandLine.toStdString() + "\r\nt\r\nbody\r\nde JA1ABC\r\n.\r\n");
    }

    // The limit counts Shift-JIS bytes, not characters. Of 45 letters of one byte 40 remain, and
    // of 25 kana of two bytes, 50 bytes in all, 20 characters remain.
    void roomMessageDialogLimitsTheTitleTo40Bytes() {
        QString caption, ascii, japanese;
        prompter->dialogs.push_back([&](QDialog& dialog) {
            dialog.show();
            caption = dialog.windowTitle();
            QLineEdit* title = RoomMessageControls(dialog).title;
            QTest::keyClicks(title, QString(45, u'a'));
            ascii = title->text();
            title->clear();
            commitText(title, QString(25, u'あ'));
            japanese = title->text();
            return int(QDialog::Rejected);
        });
        composer->writeRoomMessage();
        QCOMPARE(caption, QStringLiteral("メッセージ書き込み"));
        QCOMPARE(ascii, QString(40, u'a'));
        QCOMPARE(japanese, QString(20, u'あ'));
        QCOMPARE(prompter->asked.size(), std::size_t(1));  // cancelled: no editor, no question
    }

    void roomMessageRefusesATitleShiftJisCannotHold() {
        useEditor("printf 'body\\r\\n' > \"$2\"\n");
        prompter->answers = {true};
        // After the refusal the dialog must be open still, with the title untouched and a message
        // that shows the character. If one of these fails, the callback returns Rejected, no block
        // is written and the comparison at the end fails.
        prompter->dialogs.push_back([this](QDialog& dialog) {
            dialog.show();
            const RoomMessageControls controls(dialog);
            QLineEdit* title = controls.title;
            controls.room->setText(QStringLiteral("SALON"));
            title->setText(QStringLiteral("hi ") + kEmoji);
            controls.startEditing->click();
            if (!dialog.isVisible() || dialog.result() == QDialog::Accepted) return int(QDialog::Rejected);
            if (title->text() != QStringLiteral("hi ") + kEmoji ||
                !prompter->texts(QStringLiteral("message")).value(0).contains(kEmoji)) {
                return int(QDialog::Rejected);
            }
            title->setText(QStringLiteral("hi"));
            controls.startEditing->click();
            return dialog.result();
        });
        composer->writeRoomMessage();
        QCOMPARE(fileBytes(upload()), Bytes("W SALON\r\nhi\r\nbody\r\nde JA1ABC\r\n.\r\n"));
    }

    void anEditorThatCannotBeStartedEndsTheCommand_data() {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QString>("editor");
        QTest::newRow("reply, no such program") << true << QStringLiteral("/nonexistent/editor -x");
        QTest::newRow("room message, no such program") << false << QStringLiteral("/nonexistent/editor -x");
        // A setting that cannot be split into program and arguments is treated like a missing
        // program: one error box that quotes the setting.
        QTest::newRow("reply, unclosed quote") << true << QStringLiteral("\"/usr/bin/true");
    }

    void anEditorThatCannotBeStartedEndsTheCommand() {
        QFETCH(bool, reply);
        QFETCH(QString, editor);
        writeFileAtomic(upload(), kOlderBlock);
        live->editorPath = toPath(editor);
        // This answer should stay unused. It is queued so that a question asked by mistake would
        // lead to a written block, which the checks below would notice.
        prompter->answers = {true};
        if (reply) {
            select(articleNode);
            composer->writeReply();
        } else {
            // A work file left from an earlier run. It must be gone after the failed start too, or
            // its text could be taken for that of a new message.
            writeFileAtomic(workFile(), "left behind\r\n");
            scriptRoomDialog(QStringLiteral("SALON"), QStringLiteral("t"));
            composer->writeRoomMessage();
        }
        const QStringList errors = prompter->texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains(editor));
        QVERIFY(prompter->texts(QStringLiteral("question")).isEmpty());
        QCOMPARE(fileBytes(upload()), kOlderBlock);
        QVERIFY(!exists(workFile()));
    }

    // With the work file gone there is no text to write. The error names the file, and the upload
    // file is not even created, although the queued answer would agree to writing.
    void aWorkFileTheEditorRemovedIsReportedAndNothingWritten() {
        useEditor("rm -f \"$2\"\n");
        prompter->answers = {true};
        select(articleNode);
        composer->writeReply();
        const QStringList errors = prompter->texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains(fromPath(workFile())));
        QVERIFY(!exists(upload()));
    }

    // The user's text exists nowhere but in the work file when the upload file cannot be written,
    // so that file must survive the failure.
    void aMissingUploadDirectoryIsReportedAndTheWorkFileKept() {
        ProfileFile(state->settingsPath()).writeString("Dir", "UpFile", dir->file("missing/"));
        useEditor("printf 'my answer\\r\\n' > \"$2\"\n");
        prompter->answers = {true};
        scriptRoomDialog(QStringLiteral("SALON"), QStringLiteral("t"));
        composer->writeRoomMessage();
        const QStringList errors = prompter->texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains(fromPath(dir->file("missing/UpFile.TXT"))));
        QCOMPARE(fileBytes(workFile()), Bytes("my answer\r\n"));
    }

    void aTextWithALineOfADotAloneIsWrittenOnlyWhenTheUserAgrees_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("agree");
        // Three commands, each declined and agreed, make six rows. Reply and room message take the
        // text from the editor, while the mail takes it from its form.
        for (const char* command : {"reply", "room message", "mail"}) {
            QTest::addRow("%s, declined", command) << QString::fromUtf8(command) << false;
            QTest::addRow("%s, agreed", command) << QString::fromUtf8(command) << true;
        }
    }

    void aTextWithALineOfADotAloneIsWrittenOnlyWhenTheUserAgrees() {
        QFETCH(QString, command);
        QFETCH(bool, agree);
        writeFileAtomic(upload(), kOlderBlock);
        const Bytes typed = "first\r\n.\r\nB\r\n";  // after the dot the board would take "B" as a command
        bool formKeptItsText = false;
        Bytes expected;
        if (command == QStringLiteral("mail")) {
            // A mail asks about the dot line alone, since pressing the write button is already the
            // consent to write. The other two commands ask first whether to write at all, so their
            // list needs a leading true.
            prompter->answers = {agree};
            prompter->dialogs.push_back(mailTo(QStringLiteral("JR1ABC")));
            prompter->dialogs.push_back([&formKeptItsText](QDialog& dialog) {
                dialog.show();
                const MailFormControls form(dialog);
                form.title->setText(QStringLiteral("t"));
                form.text->setPlainText(QStringLiteral("first\n.\nB"));
                form.write->click();
                // True when the user declined, for then the form stays open with its content. When
                // the user agreed the form closes and this is false, so it is checked for the
                // declined mail alone.
                formKeptItsText = dialog.isVisible() && form.title->text() == QStringLiteral("t") &&
                                  form.text->toPlainText() == QStringLiteral("first\n.\nB");
                return dialog.result();
            });
            composer->writeMail();
            // The mail block has an empty line after the title and another before the signature,
            // which the blocks of the other two commands lack. The form's line ends become CR LF.
            expected = "W JR1ABC\r\nt\r\n\r\n" + typed + "\r\nde JA1ABC\r\n.\r\n";
        } else {
            useEditor("printf 'first\\r\\n.\\r\\nB\\r\\n' > \"$2\"\n");
            prompter->answers = {true, agree};
            if (command == QStringLiteral("reply")) {
                select(articleNode);
                composer->writeReply();
                expected = "W SALON\r\nRe: Meeting \r\n" + typed + "de JA1ABC\r\n.\r\n";
            } else {
                scriptRoomDialog(QStringLiteral("SALON"), QStringLiteral("t"));
                composer->writeRoomMessage();
                expected = "W SALON\r\nt\r\n" + typed + "de JA1ABC\r\n.\r\n";
            }
        }

        QVERIFY(prompter->texts(QStringLiteral("error")).isEmpty());
        if (agree) {
            QCOMPARE(fileBytes(upload()), expected + kOlderBlock);
            QVERIFY(!exists(workFile()));
            QVERIFY(!form6->isVisible());
        } else if (command == QStringLiteral("mail")) {
            QCOMPARE(fileBytes(upload()), kOlderBlock);
            QVERIFY(formKeptItsText);
        } else {
            // The text stays as the user left it, and the user is told where it is.
            QCOMPARE(fileBytes(upload()), kOlderBlock);
            QCOMPARE(fileBytes(workFile()), typed);
            QVERIFY(prompter->texts(QStringLiteral("message")).value(0).contains(fromPath(workFile())));
        }
        const QStringList questions = prompter->texts(QStringLiteral("question"));
        // The question about the dot is the last one in all six cases. With no questions at all,
        // value(-1) gives an empty text, so the comparison fails instead of reading outside the
        // list.
        QCOMPARE(questions.value(questions.size() - 1),
                 QStringLiteral("本文に「.」だけの行があります。（2 行目）\n"
                                "ボードはこの行で本文を終わりにし、その後の行をコマンドとして受け取ります。"
                                "このまま書き込みますか？"));
    }

    void mailWritesOneBlockPerRecipientInOrder() {
        writeFileAtomic(upload(), kOlderBlock);
        prompter->answers = {true};  // the text ends with a line of "." alone: write it all the same
        QString shownTo;
        prompter->dialogs.push_back([](QDialog& dialog) {
            dialog.show();
            const AddresseeControls controls(dialog);
            // The first view of the dialog: the user's own callsign, a start button that is off
            // while there are no recipients, and the three members sorted with JE1QRP on top.
            if (controls.userCall->text() != QStringLiteral("JA1ABC") || controls.startEditing->isEnabled() ||
                controls.members->count() != 3 || controls.members->item(0)->text() != QStringLiteral("JE1QRP")) {
                return int(QDialog::Rejected);
            }
            clickRow(controls.members, 1);  // JH1XYZ
            controls.add->click();
            controls.candidate->clear();
            QTest::keyClicks(controls.candidate, QStringLiteral("JA1ZZZ99"));  // six characters at most
            controls.add->click();
            // The same member a second time: a recipient added twice stays in the list twice and
            // gets two blocks.
            clickRow(controls.members, 1);
            controls.add->click();
            controls.startEditing->click();
            return dialog.result();
        });
        prompter->dialogs.push_back([&shownTo, this](QDialog& dialog) {
            dialog.show();
            const MailFormControls form(dialog);
            shownTo = form.recipients->text();
            // The first attempt has a title that cannot be written. It must fail without losing
            // the text, because the second attempt below replaces the title alone.
            form.title->setText(kEmoji);
            form.text->setPlainText(QStringLiteral("今度の日曜日\n\n."));
            form.write->click();
            // Refused: the form stays open with what was typed.
            if (!dialog.isVisible() || form.title->text() != kEmoji ||
                prompter->texts(QStringLiteral("message")).size() != 1) {
                return int(QDialog::Rejected);
            }
            form.title->setText(QStringLiteral("meeting"));
            form.write->click();
            return dialog.result();
        });
        composer->writeMail();

        // Each callsign is followed by the separator, the last one included. JA1ZZZ99 was cut to
        // six characters as it was typed.
        QCOMPARE(shownTo, QStringLiteral("JH1XYZ | JA1ZZZ | JH1XYZ | "));
        // The text's own last line is a dot, so the block has two lone dots: that one, and the end
        // mark after the signature.
        const Bytes tail = "\x8d\xa1\x93\x78\x82\xcc\x93\xfa\x97\x6a\x93\xfa\r\n\r\n.\r\n\r\nde JA1ABC\r\n.\r\n";
        const Bytes jh = "W JH1XYZ\r\nmeeting\r\n\r\n" + tail;
        // The blocks stand in the order the recipients were added, with the first on top, and all
        // three come before the older block.
        QCOMPARE(fileBytes(upload()), jh + "W JA1ZZZ\r\nmeeting\r\n\r\n" + tail + jh + kOlderBlock);
        QVERIFY(!addressees->isVisible());
        QVERIFY(!form6->isVisible());
    }

    void mailStartButtonFollowsTheRecipients() {
        prompter->dialogs.push_back([](QDialog& dialog) {
            const AddresseeControls controls(dialog);
            controls.candidate->setText(QStringLiteral("JR1ABC"));
            controls.add->click();
            // Removing works on the selected recipient, so the row is made current first. Taking
            // out the last one turns the start button off again.
            controls.recipients->setCurrentRow(0);
            controls.remove->click();
            if (controls.startEditing->isEnabled() || controls.recipients->count() != 0) return int(QDialog::Rejected);
            // An empty candidate adds nothing but enables the button, which then just closes.
            controls.candidate->clear();
            controls.add->click();
            if (!controls.startEditing->isEnabled() || controls.recipients->count() != 0) return int(QDialog::Rejected);
            // A callsign that was typed but not added is no recipient. The start button then
            // accepts the dialog with an empty list, and no mail form follows.
            controls.candidate->setText(QStringLiteral("JQ1AAA"));
            controls.startEditing->click();
            return dialog.result();
        });
        composer->writeMail();
        QCOMPARE(prompter->texts(QStringLiteral("dialog")).size(), 1);  // the mail form never opened
        QCOMPARE(addressees->result(), int(QDialog::Accepted));
        QVERIFY(!exists(upload()));
        // The candidate keeps its text for the next time; the recipients and the button do not.
        bool fresh = false;
        // The same dialog object is opened a second time, so what it shows now is what it resets
        // on opening and what it keeps.
        prompter->dialogs.push_back([&fresh](QDialog& dialog) {
            const AddresseeControls controls(dialog);
            fresh = !controls.startEditing->isEnabled() && controls.recipients->count() == 0 &&
                    controls.candidate->text() == QStringLiteral("JQ1AAA");
            return int(QDialog::Rejected);
        });
        composer->writeMail();
        QVERIFY(fresh);
    }

    void enterInTheCallsignFieldAddsTheCallsign_data() {
        QTest::addColumn<int>("key");
        // Qt reports the main key and the keypad key as different codes, so each needs a row.
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter);
    }

    void enterInTheCallsignFieldAddsTheCallsign() {
        QFETCH(int, key);
        QStringList afterFirst, afterSecond;
        QString typedKept;
        bool stayedOpen = false;
        prompter->dialogs.push_back([&](QDialog& dialog) {
            dialog.show();
            const AddresseeControls controls(dialog);
            // Types one callsign, presses the key under test and returns the recipients as they
            // stand afterwards, so each call shows what that one key press did.
            const auto enter = [&](const QString& callsign) {
                controls.candidate->setFocus();
                controls.candidate->clear();
                QTest::keyClicks(controls.candidate, callsign);
                QTest::keyClick(controls.candidate, Qt::Key(key));
                QStringList recipients;
                for (int i = 0; i < controls.recipients->count(); ++i)
                    recipients << controls.recipients->item(i)->text();
                return recipients;
            };
            afterFirst = enter(QStringLiteral("JR1ABC"));
            // "編集開始" is enabled now: a second Enter still only adds.
            afterSecond = enter(QStringLiteral("JA1ZZZ"));
            typedKept = controls.candidate->text();
            // The start button is the dialog's default and would answer Enter. In this field the
            // key has to stop at adding, so the dialog is still open and unaccepted and no mail
            // form has appeared.
            stayedOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted && !form6->isVisible();
            return int(QDialog::Rejected);
        });
        composer->writeMail();
        QCOMPARE(afterFirst, QStringList{QStringLiteral("JR1ABC")});
        QCOMPARE(afterSecond, (QStringList{QStringLiteral("JR1ABC"), QStringLiteral("JA1ZZZ")}));
        QCOMPARE(typedKept, QStringLiteral("JA1ZZZ"));
        QVERIFY(stayedOpen);
        QCOMPARE(prompter->texts(QStringLiteral("dialog")).size(), 1);  // the mail form never opened
        QVERIFY(!exists(upload()));
    }

    void aMailTheUploadFileCannotTakeStaysInTheForm() {
        ProfileFile(state->settingsPath()).writeString("Dir", "UpFile", dir->file("missing/"));
        bool keptOpen = false;
        prompter->dialogs.push_back(mailTo(QStringLiteral("JR1ABC")));
        prompter->dialogs.push_back([&keptOpen](QDialog& dialog) {
            dialog.show();
            const MailFormControls form(dialog);
            form.title->setText(QStringLiteral("title"));
            form.text->setPlainText(QStringLiteral("typed text"));
            form.write->click();
            // A failed write counts as not sent: the form stays open with the text, so the user
            // can try again. The callback then returns Rejected to leave the form.
            keptOpen = dialog.isVisible() && form.text->toPlainText() == QStringLiteral("typed text");
            return int(QDialog::Rejected);
        });
        composer->writeMail();
        QVERIFY(keptOpen);
        QCOMPARE(prompter->texts(QStringLiteral("error")).size(), 1);
        QVERIFY(prompter->texts(QStringLiteral("error"))[0].contains(fromPath(dir->file("missing/UpFile.TXT"))));
    }

    void memberListIsSortedRefilledAndNotModal() {
        composer->showMembers();
        QVERIFY(members->isVisible());
        QVERIFY(!members->isModal());
        // This local name hides the fixture's main window for the rest of the function.
        const MemberListControls window(*members);
        QListWidget* list = window.members;
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("JE1QRP"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("JR1ABC"));
        // Added at the end of the state's list but expected on top, which shows the sorting. A
        // count of 4 shows that the list was emptied before it was filled again; otherwise it
        // would be 7.
        state->members.push_back("JA1AAA");
        composer->showMembers();
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(0)->text(), QStringLiteral("JA1AAA"));
        window.confirm->click();
        QVERIFY(!members->isVisible());
    }

    void uploadFileEditingStartsTheEditorWithoutWaiting() {
        // The file exists in capitals, while the program's own spelling is UpFile.TXT. The editor
        // must be given the file that is there, under the name it has.
        writeFileAtomic(dir->file("up/UPFILE.TXT"), kOlderBlock);
        const std::string record = dir->file("ko1args");
        // The record is written under another name and then moved, so once the final name exists
        // its content is complete. The test polls for that name and could otherwise read half a
        // record.
        useEditor("printf '%s|%s' \"$#\" \"$2\" > '" + record + ".part'\nmv '" + record + ".part' '" + record + "'\n");
        composer->editUploadFile();
        // The command returns while the editor is still starting, so the test has to wait for the
        // record.
        QTRY_VERIFY_WITH_TIMEOUT(exists(record), 60000);
        QCOMPARE(fileBytes(record), "2|" + dir->file("up/UPFILE.TXT"));
        QVERIFY(prompter->asked.empty());
    }

    void dialogsKeepTheirCaptionAndSize_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::newRow("mail form") << "Form6" << QStringLiteral("メール(書き込み)") << QSize(560, 420);
        QTest::newRow("addressees") << "BtnBottomDlg" << QStringLiteral("メール書き込み") << QSize(520, 260);
        QTest::newRow("room message") << "BtnBottomDlg1" << QStringLiteral("メッセージ書き込み") << QSize(384, 150);
        QTest::newRow("member list") << "Form7" << QStringLiteral("メンバー") << QSize(200, 300);
    }

    void dialogsKeepTheirCaptionAndSize() {
        QFETCH(QString, dialog);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QDialog* shown = dialogNamed(dialog);
        QCOMPARE(shown->windowTitle(), caption);
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(shown->minimumSize(), size);
        QCOMPARE(shown->maximumSize(), size);
    }

    void enterPressesTheFocusedButtonOrTheDefault_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("pressed");
        // The test's name is made of dialog and button, such as "Form6 BitBtn2". The last argument
        // names the button that must react, which need not be the focused one.
        auto row = [](const char* dialog, const char* focused, const QString& caption, const char* pressed) {
            QTest::addRow("%s %s", dialog, focused)
                << QString::fromUtf8(dialog) << QString::fromUtf8(focused) << caption << QString::fromUtf8(pressed);
        };
        // The mail form and the addressee dialog answer Enter with their default button wherever
        // the focus is; the room-message dialog and the member list with the focused button.
        row("Form6", "BitBtn1", QStringLiteral("書き込み"), "BitBtn1");
        row("Form6", "BitBtn2", QStringLiteral("取り消し"), "BitBtn1");
        row("BtnBottomDlg", "BitBtn1", QStringLiteral("追加 (&A)->"), "OKBtn");
        row("BtnBottomDlg", "BitBtn2", QStringLiteral("<-(&D) 削除"), "OKBtn");
        row("BtnBottomDlg", "OKBtn", QStringLiteral("編集開始"), "OKBtn");
        row("BtnBottomDlg", "CancelBtn", QStringLiteral("取り消し"), "OKBtn");
        row("BtnBottomDlg1", "Button1", QStringLiteral("編集開始"), "Button1");
        row("BtnBottomDlg1", "Button2", QStringLiteral("取り消し"), "Button2");
        row("Form7", "Button1", QStringLiteral("確認"), "Button1");
    }

    void enterPressesTheFocusedButtonOrTheDefault() {
        QFETCH(QString, dialog);
        QFETCH(QString, focused);
        QFETCH(QString, caption);
        QFETCH(QString, pressed);
        QDialog* shown = dialogNamed(dialog);
        shown->show();
        shown->activateWindow();
        // Keyboard focus takes effect in the active window alone, so the check of focusWidget
        // below needs this wait.
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QStringList clicked;
        // All push buttons are watched, not just the expected one, so that a key press which sets
        // off a second button or the wrong one shows up in the list.
        for (QPushButton* button : shown->findChildren<QPushButton*>()) {
            connect(button, &QPushButton::clicked, shown, [&clicked, button] { clicked << button->objectName(); });
        }
        auto* button = shown->findChild<QPushButton*>(focused);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked, QStringList{pressed});
    }
};

QTEST_MAIN(ComposeWindowTest)
#include "ComposeWindowTest.moc"
