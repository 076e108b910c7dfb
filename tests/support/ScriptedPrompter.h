#pragma once
// A prompter that answers from a script and records what it was asked, so that tests drive the
// real windows without a modal box.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "ui/common/Prompter.h"

namespace mirview::test {

class ScriptedPrompter : public Prompter {
public:
    struct Asked {
        QString kind;  // "question", "message", "error", "file", "font", "dialog"
        QString caption;
        QString text;
    };

    // Answers, used in order; a question or picker with no answer left is refused (Cancel).
    std::deque<bool> answers;
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<QFont>> fonts;
    // What to do with each of the program's own dialogs when it is shown; the result is returned.
    // With none left the dialog is rejected.
    std::deque<std::function<int(QDialog&)>> dialogs;

    std::vector<Asked> asked;

    bool askOkCancel(QWidget*, const QString& caption, const QString& text) override;
    void tell(QWidget*, const QString& caption, const QString& text) override;
    void reportError(QWidget*, const QString& text) override;
    std::optional<QString> chooseOpenFile(QWidget*, const FileChoice& choice) override;
    std::optional<QFont> chooseFont(QWidget*, const QFont& initial) override;
    int runDialog(QDialog& dialog) override;

    // The texts of everything asked of one kind, in order.
    QStringList texts(const QString& kind) const;
    // The last FileChoice given to chooseOpenFile.
    FileChoice lastFileChoice;
};

}  // namespace mirview::test
