/*
 * Each request is first noted in `asked` and then answered from the front of the queue for its
 * kind, so a test fills the queues before it drives a window and reads the record afterwards. An
 * empty queue means refusal: false, no value or a rejected dialog. Messages and errors take no
 * answer and are only recorded.
 */
#include "tests/support/ScriptedPrompter.h"

namespace mirview::test {

bool ScriptedPrompter::askOkCancel(QWidget*, const QString& caption, const QString& text) {
    asked.push_back({QStringLiteral("question"), caption, text});
    if (answers.empty()) return false;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedPrompter::tell(QWidget*, const QString& caption, const QString& text) {
    asked.push_back({QStringLiteral("message"), caption, text});
}

void ScriptedPrompter::reportError(QWidget*, const QString& text) {
    asked.push_back({QStringLiteral("error"), QString(), text});
}

std::optional<QString> ScriptedPrompter::chooseOpenFile(QWidget*, const FileChoice& choice) {
    asked.push_back({QStringLiteral("file"), choice.title, choice.initialDir});
    lastFileChoice = choice;
    if (files.empty()) return std::nullopt;
    // A cancelled pick is scripted as an empty optional.
    const bool picked = files.front().has_value();
    // The name is copied out here because pop_front destroys the entry that holds it.
    const QString file = picked ? *files.front() : QString();
    files.pop_front();
    if (!picked) return std::nullopt;
    return file;
}

std::optional<QFont> ScriptedPrompter::chooseFont(QWidget*, const QFont& initial) {
    asked.push_back({QStringLiteral("font"), QString(), initial.family()});
    if (fonts.empty()) return std::nullopt;
    std::optional<QFont> font = fonts.front();
    fonts.pop_front();
    return font;
}

int ScriptedPrompter::runDialog(QDialog& dialog) {
    asked.push_back({QStringLiteral("dialog"), dialog.objectName(), dialog.windowTitle()});
    if (dialogs.empty()) return QDialog::Rejected;
    // The step leaves the queue before it runs, so if it makes the program open another dialog,
    // that one takes the next step and not this one again.
    std::function<int(QDialog&)> step = std::move(dialogs.front());
    dialogs.pop_front();
    return step(dialog);
}

QStringList ScriptedPrompter::texts(const QString& kind) const {
    QStringList result;
    for (const Asked& a : asked) {
        if (a.kind == kind) result << a.text;
    }
    return result;
}

}  // namespace mirview::test
