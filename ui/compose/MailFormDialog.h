#pragma once
// The mail form: the recipients, the title and the mail text, typed in the program itself.

#include <QDialog>
#include <functional>

#include "core/text/TextFile.h"

class QFont;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace mirview {

class Prompter;

class MailFormDialog : public QDialog {
    Q_OBJECT
public:
    explicit MailFormDialog(Prompter& prompter, QWidget* parent = nullptr);

    // Empties title and text, shows the recipients on the "to:" line and sets the text's font.
    void prepare(const QString& recipients, const QFont& textFont);

    // Title and text lines in Shift-JIS; valid once the form was confirmed.
    const Bytes& title() const { return title_; }
    const Lines& text() const { return text_; }

    // Called by "書き込み" with the title and text; false keeps the form open with its text.
    using Writer = std::function<bool(const Bytes& title, const Lines& text)>;
    void setWriter(Writer writer) { writer_ = std::move(writer); }

    // "書き込み": refused, with the form left open and its text kept, while title or text holds
    // a character that code page 932 cannot hold, when the user would rather not write a text
    // with a line of "." alone, or when the writer fails.
    void accept() override;

private:
    Prompter& prompter_;
    QLabel* recipientsLabel_;
    QLineEdit* titleEdit_;
    QPlainTextEdit* textEdit_;
    Writer writer_;
    Bytes title_;
    Lines text_;
};

}  // namespace mirview
