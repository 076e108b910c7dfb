#pragma once
// Every modal question, message and picker goes through one Prompter, so that tests can drive the
// real windows with a scripted one instead of hanging on a modal box.

#include <QFont>
#include <QString>
#include <memory>
#include <optional>

class QDialog;
class QFontDialog;
class QWidget;

namespace mirview {

struct FileChoice {
    QString title;
    QString filter;  // "Name|pattern|Name|pattern", as the program's dialogs give it
    QString initialDir;
    QString initialName;
    bool mustExist = true;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // A question with OK (first, default) and Cancel; true for OK.
    virtual bool askOkCancel(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A message with an OK button.
    virtual void tell(QWidget* parent, const QString& caption, const QString& text) = 0;
    // An error report for a file that could not be opened, written or created.
    virtual void reportError(QWidget* parent, const QString& text) = 0;
    virtual std::optional<QString> chooseOpenFile(QWidget* parent, const FileChoice& choice) = 0;
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) = 0;
    // Shows one of the program's own dialogs modally; gives its result (QDialog::Accepted ...).
    virtual int runDialog(QDialog& dialog) = 0;
};

// The real boxes and pickers. Every text is shown as plain text.
class QtPrompter : public Prompter {
public:
    bool askOkCancel(QWidget* parent, const QString& caption, const QString& text) override;
    void tell(QWidget* parent, const QString& caption, const QString& text) override;
    void reportError(QWidget* parent, const QString& text) override;
    std::optional<QString> chooseOpenFile(QWidget* parent, const FileChoice& choice) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override;
    int runDialog(QDialog& dialog) override;
};

// The font picker chooseFont shows: the Japanese families, starting on `initial` upright.
std::unique_ptr<QFontDialog> createFontDialog(QWidget* parent, const QFont& initial);

// "LogFile|*.log|ALL|*.*" as a Qt file dialog filter list.
QString toQtFilter(const QString& pipeFilter);

}  // namespace mirview
