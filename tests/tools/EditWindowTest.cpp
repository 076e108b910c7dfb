// mirview-edit's window: Shift-JIS in, Shift-JIS with CR LF out, and no change lost unasked.

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include <optional>

#include "core/text/TextFile.h"
#include "tests/support/InputMethod.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"
#include "tools/mirview-edit/EditWindow.h"
#include "ui/common/QtText.h"

using namespace mirview;
using test::commitText;
using test::fileBytes;

namespace {

// A file in a temporary directory, with `content` or missing, and a window on it whose
// questions the scripted prompter answers. The window has not read the file yet.
struct OpenedFile {
    OpenedFile(const char* name, const std::optional<Bytes>& content) : path(dir.file(name)) {
        if (content) writeFileAtomic(path, *content);
    }
    // The order of these members matters: path is made from dir, and window takes prompter and
    // path. Destruction runs the other way, so the window goes before the prompter it asks and the
    // directory its file is in.
    test::TempDir dir;
    const std::string path;
    test::ScriptedPrompter prompter;
    EditWindow window{prompter, path, QFont()};
};

}  // namespace

class EditWindowTest : public QObject {
    Q_OBJECT

private slots:
    void editsAndSavesShiftJisWithCrLf() {
        // "アンテナ", an empty line, a lone CR and a last line without its line end.
        OpenedFile opened("tmp.$$$", "\x83\x41\x83\x93\x83\x65\x83\x69\r\n\r\nsecond\rlast");
        auto& [dir, path, prompter, window] = opened;
        QVERIFY(window.load());
        window.show();
        window.activateWindow();
        // Qt delivers a shortcut only in the active window, so the Ctrl+S below needs this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QPlainTextEdit* editor = window.textEdit();
        // CR LF and the lone CR each become one line feed, and the last line gets the end it
        // lacked.
        QCOMPARE(editor->toPlainText(), QStringLiteral("アンテナ\n\nsecond\nlast\n"));
        QVERIFY(!window.isWindowModified());

        // The text ends with a line feed, so the cursor lands on an empty fifth line and the
        // committed text becomes a line of its own, not a tail of "last".
        editor->moveCursor(QTextCursor::End);
        commitText(editor, QStringLiteral("週末"));
        QVERIFY(window.isWindowModified());
        QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_S));
        // Line ends are not kept as they were found: the lone CR after "second" is now CR LF, and
        // "last" and the new line are closed in the same way.
        QCOMPARE(fileBytes(path),
                 Bytes("\x83\x41\x83\x93\x83\x65\x83\x69\r\n\r\nsecond\r\nlast\r\n\x8f\x54\x96\x96\r\n"));
        QVERIFY(!window.isWindowModified());
        QVERIFY(prompter.asked.empty());
        QVERIFY(window.close());  // nothing unsaved: no question
        QVERIFY(prompter.asked.empty());
    }

    void aMissingFileGivesAnEmptyTextAndIsCreatedBySaving() {
        OpenedFile opened("UpFile.TXT", std::nullopt);
        auto& [dir, path, prompter, window] = opened;
        QVERIFY(window.load());
        QVERIFY(window.textEdit()->toPlainText().isEmpty());
        // There is no line end after "title" here, yet the saved bytes close that line with CR LF
        // too.
        window.textEdit()->setPlainText(QStringLiteral("W SALON\ntitle"));
        QVERIFY(window.save());
        QCOMPARE(fileBytes(path), Bytes("W SALON\r\ntitle\r\n"));
    }

    void textShiftJisCannotHoldIsRefusedAndNothingWritten() {
        OpenedFile opened("tmp.$$$", "old\r\n");
        auto& [dir, path, prompter, window] = opened;
        QVERIFY(window.load());
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        window.textEdit()->setPlainText(QStringLiteral("new ") + emoji);
        // The refusal covers the whole text: "new " alone could be written, but the file keeps its
        // old line, and the one message shows the character at fault.
        QVERIFY(!window.save());
        QCOMPARE(fileBytes(path), Bytes("old\r\n"));
        QCOMPARE(prompter.texts(QStringLiteral("message")).size(), 1);
        QVERIFY(prompter.texts(QStringLiteral("message"))[0].contains(emoji));
    }

    void bytesThatAreNotShiftJisAreKeptUnlessSaved() {
        const Bytes stored = ">bad \x82\r\n>\x01\x1b ok\r\n";
        OpenedFile opened("tmp.$$$", stored);
        auto& [dir, path, prompter, window] = opened;
        QVERIFY(window.load());
        // 82 begins a two-byte character, but CR cannot be its second byte, so it is shown as
        // U+FFFD. The control bytes 01 and 1B pass through unchanged, and load() still succeeds.
        QCOMPARE(window.textEdit()->toPlainText(), QStringLiteral(">bad \uFFFD\n>\x01\x1b ok\n"));
        QVERIFY(!window.statusBar()->currentMessage().isEmpty());
        QVERIFY(!window.save());  // U+FFFD has no Shift-JIS form: the bytes are never replaced
        QCOMPARE(fileBytes(path), stored);
    }

    void aFileChangedOnDiskIsOverwrittenOnlyWhenTheUserSaysSo() {
        OpenedFile opened("UpFile.TXT", "W QA\r\n.\r\n");
        auto& [dir, path, prompter, window] = opened;
        prompter.answers = {false, true};
        QVERIFY(window.load());
        // A message composed meanwhile is put on top of the file.
        writeFileAtomic(path, "W SALON\r\n.\r\nW QA\r\n.\r\n");
        window.textEdit()->setPlainText(QStringLiteral("edited"));
        QVERIFY(!window.save());
        QCOMPARE(fileBytes(path), Bytes("W SALON\r\n.\r\nW QA\r\n.\r\n"));
        QVERIFY(window.save());
        QCOMPARE(fileBytes(path), Bytes("edited\r\n"));
        QCOMPARE(prompter.texts(QStringLiteral("question")).size(), 2);
        // Its own writes are no change.
        window.textEdit()->setPlainText(QStringLiteral("again"));
        // A save must also renew what the window remembers of the file on disk; otherwise its own
        // last write would count as a change from outside and bring a third question.
        QVERIFY(window.save());
        QCOMPARE(prompter.texts(QStringLiteral("question")).size(), 2);
    }

    // Qt Test takes the rows for closingWithUnsavedChangesAsks() from the slot of that name with
    // _data added. They spell out two questions: yes to the first saves; no leads to a second,
    // where yes drops the change and no keeps the window open.
    void closingWithUnsavedChangesAsks_data() {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("save") << QList<bool>{true} << true << QByteArray("changed\r\n");
        QTest::newRow("discard") << QList<bool>{false, true} << true << QByteArray("old\r\n");
        QTest::newRow("go back to editing") << QList<bool>{false, false} << false << QByteArray("old\r\n");
    }

    void closingWithUnsavedChangesAsks() {
        QFETCH(QList<bool>, answers);
        QFETCH(bool, closes);
        QFETCH(QByteArray, content);
        OpenedFile opened("tmp.$$$", "old\r\n");
        auto& [dir, path, prompter, window] = opened;
        prompter.answers.assign(answers.begin(), answers.end());
        QVERIFY(window.load());
        window.show();
        // With everything selected, typing replaces the old text; otherwise "changed" would run
        // into "old" and the saved bytes would differ.
        window.textEdit()->selectAll();
        QTest::keyClicks(window.textEdit(), QStringLiteral("changed"));
        window.findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
        QCOMPARE(window.isVisible(), !closes);
        // There must be as many questions as scripted answers: one when the change is saved, two
        // otherwise.
        QCOMPARE(prompter.texts(QStringLiteral("question")).size(), answers.size());
        QCOMPARE(fileBytes(path), Bytes(content.constData(), std::size_t(content.size())));
    }
};

QTEST_MAIN(EditWindowTest)
#include "EditWindowTest.moc"
