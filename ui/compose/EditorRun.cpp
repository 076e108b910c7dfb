/*
 * Turns the editor setting into a process and runs it on one file, either blocking the caller or
 * detached. The blocking run spins a local event loop until the process finishes, and a
 * `WindowsOnHold` object keeps the program's windows disabled for exactly that time. Both ways
 * share `setEditorCommand`, so they start the same program with the same arguments. The two
 * questions at the end are asked by the callers once a text exists, and only a true answer lets it
 * go to the upload file.
 */
#include "ui/compose/EditorRun.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "core/compose/EditorCommand.h"
#include "core/compose/UploadFile.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"

namespace mirview {

namespace {

// The words of the setting are Shift-JIS text; the file to edit is already a file system path.
void setEditorCommand(QProcess& process, const EditorCommand& command, const std::string& file) {
    // Program and arguments are handed over separately, so a path with spaces stays one argument.
    // A setting with a program and two further words gives three arguments, the file being the
    // last.
    process.setProgram(toQt(command.program));
    QStringList arguments;
    for (const std::string& word : command.arguments) arguments << toQt(word);
    arguments << fromPath(file);
    process.setArguments(arguments);
}

// While the editor runs: every window of the program is disabled (it still paints), close
// requests are refused, and the pointer shows that the program waits.
class WindowsOnHold : public QObject {
public:
    WindowsOnHold() {
        // Windows that are already disabled are not noted, so the destructor does not enable
        // something that was disabled for another reason.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isEnabled()) held_.emplace_back(window);
        }
        // Disabling waits until the list is complete, so that disabling one window cannot change
        // what `isEnabled()` says about another still to be looked at.
        for (const QPointer<QWidget>& window : held_) window->setEnabled(false);
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    // Undoes the constructor's steps, the pointer and the event filter first. It runs when the
    // object leaves its scope, so every way out of the wait restores the windows.
    ~WindowsOnHold() override {
        QApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
        for (const QPointer<QWidget>& window : held_) {
            // Events are still handled during the wait, so a window may have been destroyed; its
            // `QPointer` is then null.
            if (window) window->setEnabled(true);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Spontaneous events come from the window system, such as a click on the close button. A
        // `close()` called by the program itself is let through.
        if (event->type() == QEvent::Close && watched->isWidgetType() && event->spontaneous()) {
            event->ignore();
            // Returning true keeps the event from the window, so its own close handling does not
            // run.
            return true;
        }
        return false;
    }

private:
    std::vector<QPointer<QWidget>> held_;
};

}  // namespace

QString editorNotStartedMessage(const Bytes& editorPath) {
    return QStringLiteral("エディタを起動できません。\n%1").arg(toQt(editorPath));
}

// True means only that the editor ran and ended. Its exit code is not looked at, so a crash or an
// error exit also returns true.
bool runEditorAndWait(Prompter& prompter, QWidget* parent, const Bytes& editorPath, const std::string& file) {
    const std::optional<EditorCommand> command = editorCommandFromSetting(editorPath);
    if (!command) {
        prompter.reportError(parent, editorNotStartedMessage(editorPath));
        return false;
    }
    QProcess editor;
    setEditorCommand(editor, *command, file);
    // The editor's output goes where ours goes, so that an editor that writes much never
    // stalls on a pipe nobody reads.
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    // An editor that reads standard input meets its end at once instead of waiting for input.
    editor.setStandardInputFile(QProcess::nullDevice());

    QEventLoop loop;
    // Connected before the start, so that no `finished` signal emitted inside the loop can be
    // missed.
    QObject::connect(&editor, &QProcess::finished, &loop, &QEventLoop::quit);
    editor.start();
    // -1 waits without a time limit, until the process has either started or failed to.
    if (!editor.waitForStarted(-1)) {
        prompter.reportError(parent, editorNotStartedMessage(editorPath));
        return false;
    }
    // A very short run may be over already. Its `finished` signal has then passed, and `exec()`
    // would wait for one that never comes, so the loop is skipped.
    if (editor.state() != QProcess::NotRunning) {
        WindowsOnHold hold;
        loop.exec();
    }
    return true;
}

// Shows no message itself; telling the user is left to the caller.
bool startEditorDetached(const Bytes& editorPath, const std::string& file) {
    const std::optional<EditorCommand> command = editorCommandFromSetting(editorPath);
    if (!command) return false;
    QProcess editor;
    setEditorCommand(editor, *command, file);
    editor.setStandardInputFile(QProcess::nullDevice());
    // The detached process does not depend on the local `QProcess`, which is destroyed on return.
    return editor.startDetached();
}

bool confirmUploadWrite(Prompter& prompter, QWidget* parent, const QString& caption) {
    return prompter.askOkCancel(parent, caption, QStringLiteral("アップロードファイルに書き込みますか？"));
}

bool confirmTextWithEndMark(Prompter& prompter, QWidget* parent, const QString& caption, const Lines& text) {
    const std::optional<std::size_t> line = firstEndMarkLine(text);
    // Without such a line no question appears, and the answer counts as yes.
    if (!line) return true;
    return prompter.askOkCancel(
        parent, caption,
        QStringLiteral("本文に「.」だけの行があります。（%1 行目）\n"
                       "ボードはこの行で本文を終わりにし、その後の行をコマンドとして受け取ります。"
                       "このまま書き込みますか？")
            .arg(*line));
}

}  // namespace mirview
