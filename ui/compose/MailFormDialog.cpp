/*
 * Shows the form in which a mail's title and text are typed, and hands them on when the user
 * confirms. `prepare` empties it and sets recipients and font, then the caller installs a writer
 * and runs the dialog. `accept` converts and checks both fields, calls the writer and closes only
 * if all of that succeeds. The form knows nothing of the upload file; storing is the writer's
 * task.
 */
#include "ui/compose/MailFormDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/DialogTools.h"
#include "ui/compose/EditorRun.h"

namespace mirview {

namespace {

// Given to `limitSjisLength`, so it limits the title as Shift-JIS and not as a count of Qt
// characters.
constexpr int kMaxTitle = 40;

// A raised panel with a short caption in front of `content`, as the "to:" and "title:" lines.
QFrame* captionPanel(const QString& caption, QWidget* content, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QLabel* label = plainLabel(caption, panel);
    label->setFixedWidth(40);
    label->setBuddy(content);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label);
    // Adding `content` to this layout makes the panel its parent, although it was created as a
    // child of the dialog.
    layout->addWidget(content, 1);
    return panel;
}

}  // namespace

MailFormDialog::MailFormDialog(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("メール(書き込み)"));
    setModal(true);

    recipientsLabel_ = plainLabel(QString(), this);
    recipientsLabel_->setObjectName(QStringLiteral("Label1"));
    // Read by its text, the recipients, so that a screen reader says who the mail goes to.
    recipientsLabel_->setAccessibleDescription(QStringLiteral("宛先"));
    titleEdit_ = new QLineEdit(this);
    titleEdit_->setObjectName(QStringLiteral("Edit1"));
    titleEdit_->setFrame(false);
    titleEdit_->setToolTip(QStringLiteral("メールのタイトルを入力してください"));
    limitSjisLength(titleEdit_, kMaxTitle);
    textEdit_ = new QPlainTextEdit(this);
    textEdit_->setObjectName(QStringLiteral("Memo1"));
    textEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab goes on to "書き込み", so the keyboard can leave the text.
    textEdit_->setTabChangesFocus(true);
    textEdit_->setAccessibleName(QStringLiteral("メールの本文"));

    QPushButton* writeButton =
        namedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("書き込み"), ButtonRole::Default);
    QPushButton* cancelButton = namedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取り消し"));
    // This leads to the `accept` below, which may refuse to close the form.
    connect(writeButton, &QPushButton::clicked, this, &MailFormDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &MailFormDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(captionPanel(QStringLiteral("to:"), recipientsLabel_, this));
    layout->addWidget(captionPanel(QStringLiteral("title:"), titleEdit_, this));
    layout->addWidget(textEdit_, 1);
    layout->addLayout(buttonRow({writeButton, cancelButton}));
    setTabOrder(titleEdit_, textEdit_);
    setTabOrder(textEdit_, writeButton);
    setTabOrder(writeButton, cancelButton);

    setFixedSize(560, 420);
    centreOnScreen(this);
}

// Clears the stored results as well as the fields, so a cancelled form does not leave the previous
// mail behind. The writer is not touched; it is set separately.
void MailFormDialog::prepare(const QString& recipients, const QFont& textFont) {
    titleEdit_->clear();
    textEdit_->clear();
    title_.clear();
    text_.clear();
    recipientsLabel_->setText(recipients);
    textEdit_->setFont(textFont);
    titleEdit_->setFocus();
}

// Each early return comes before `QDialog::accept`, so a failed check or write leaves the form
// open with its text as typed. The title is checked first, and the text only once the title has
// passed.
void MailFormDialog::accept() {
    std::optional<Bytes> title =
        sjisFieldText(prompter_, this, titleEdit_, titleEdit_->text(), QStringLiteral("タイトル"));
    if (!title) return;
    std::optional<Bytes> text =
        sjisFieldText(prompter_, this, textEdit_, textEdit_->toPlainText(), QStringLiteral("本文"));
    if (!text) return;
    // Split before the question, because both the check for a "." line and the writer work line by
    // line.
    Lines lines = splitLines(*text);
    if (!confirmTextWithEndMark(prompter_, this, windowTitle(), lines)) return;
    // With no writer set, the form simply closes and keeps the results. The writer must be done
    // before the moves below, since they empty `title` and `lines`.
    if (writer_ && !writer_(*title, lines)) return;
    title_ = std::move(*title);
    text_ = std::move(lines);
    QDialog::accept();
}

}  // namespace mirview
