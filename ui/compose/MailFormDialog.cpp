#include "ui/compose/MailFormDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/DialogTools.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"

namespace mirview {

namespace {

constexpr int kMaxTitle = 40;

QFrame* captionPanel(const QString& caption, QWidget* content, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* label = new QLabel(caption, panel);
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(40);
    label->setBuddy(content);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label);
    layout->addWidget(content, 1);
    return panel;
}

}  // namespace

MailFormDialog::MailFormDialog(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("メール(書き込み)"));
    setModal(true);

    Label1_ = new QLabel(this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setTextFormat(Qt::PlainText);
    // Read by its text, the recipients, so that a screen reader says who the mail goes to.
    Label1_->setAccessibleDescription(QStringLiteral("宛先"));
    Edit1_ = new QLineEdit(this);
    Edit1_->setObjectName(QStringLiteral("Edit1"));
    Edit1_->setFrame(false);
    Edit1_->setToolTip(QStringLiteral("メールのタイトルを入力してください"));
    limitSjisLength(Edit1_, kMaxTitle);
    Memo1_ = new QPlainTextEdit(this);
    Memo1_->setObjectName(QStringLiteral("Memo1"));
    Memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab goes on to "書き込み", so the keyboard can leave the text.
    Memo1_->setTabChangesFocus(true);
    Memo1_->setAccessibleName(QStringLiteral("メールの本文"));

    BitBtn1_ = new QPushButton(QStringLiteral("書き込み"), this);
    BitBtn1_->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1_->setAutoDefault(false);
    BitBtn1_->setDefault(true);
    BitBtn2_ = new QPushButton(QStringLiteral("取り消し"), this);
    BitBtn2_->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2_->setAutoDefault(false);
    connect(BitBtn1_, &QPushButton::clicked, this, &MailFormDialog::accept);
    connect(BitBtn2_, &QPushButton::clicked, this, &MailFormDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1_);
    buttons->addWidget(BitBtn2_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(captionPanel(QStringLiteral("to:"), Label1_, this));
    layout->addWidget(captionPanel(QStringLiteral("title:"), Edit1_, this));
    layout->addWidget(Memo1_, 1);
    layout->addLayout(buttons);
    setTabOrder(Edit1_, Memo1_);
    setTabOrder(Memo1_, BitBtn1_);
    setTabOrder(BitBtn1_, BitBtn2_);

    setFixedSize(560, 420);
    centreOnScreen(this);
}

void MailFormDialog::prepare(const QString& recipients, const QFont& textFont) {
    Edit1_->clear();
    Memo1_->clear();
    title_.clear();
    text_.clear();
    Label1_->setText(recipients);
    Memo1_->setFont(textFont);
    Edit1_->setFocus();
}

void MailFormDialog::accept() {
    QString bad;
    std::optional<Bytes> title = toSjis(Edit1_->text(), &bad);
    if (!title) {
        prompter_.tell(this, windowTitle(), cannotEncodeMessage(QStringLiteral("タイトル"), bad));
        Edit1_->setFocus();
        return;
    }
    std::optional<Bytes> text = toSjis(Memo1_->toPlainText(), &bad);
    if (!text) {
        prompter_.tell(this, windowTitle(), cannotEncodeMessage(QStringLiteral("本文"), bad));
        Memo1_->setFocus();
        return;
    }
    Lines lines = splitLines(*text);
    if (writer_ && !writer_(*title, lines)) return;
    title_ = std::move(*title);
    text_ = std::move(lines);
    QDialog::accept();
}

}  // namespace mirview
