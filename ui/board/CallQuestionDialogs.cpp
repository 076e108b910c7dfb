/*
 * Builds two modal questions from shared helpers: wrappedLabel makes the text, and addButtons
 * makes the button row and ties it to the dialog's accept and reject. The caller reads the answer
 * from the dialog result. Both constructors end with the focus on the OK button, and showEvent
 * sets it again at every showing, because a window that is kept also keeps its last focus.
 */
#include "ui/board/CallQuestionDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/ProgramFont.h"

namespace mirview {

namespace {

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Label1"));
    // Plain text stops Qt from guessing whether the string is rich text, so a character such as <
    // is shown as it stands.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// OK on the left as the default button (Enter), Cancel beside it as the escape button.
void addButtons(QDialog& dialog, QVBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel, const QString& okText) {
    // The pointers come in by reference, so this fills the caller's members; they are null until
    // then, which is why the constructors set the focus after this call.
    ok = new QPushButton(okText, &dialog);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), &dialog);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // A push button in a dialog is auto-default unless told otherwise and would take over Enter
    // when focused. With this off, Enter still presses OK while Cancel has the focus, and Space
    // presses Cancel.
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}

}  // namespace

CallConfirmDialog::CallConfirmDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OKBottomDlg"));
    setWindowTitle(QStringLiteral("RBBSへのコネクト(最新未読読みだし)"));
    setModal(true);
    resize(384, 300);

    Label1 =
        wrappedLabel(QStringLiteral("　設定されているRBBSへのコネクトを開始します。設定を下のメモで確認して下さい。"
                                    "もし、内容に変更がある場合は、設定ダイアログで設定し直して下さい。"),
                     this);
    Parm = new QPlainTextEdit(this);
    Parm->setObjectName(QStringLiteral("Parm"));
    Parm->setReadOnly(true);
    Parm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Parm->setLineWrapMode(QPlainTextEdit::NoWrap);
    Parm->setFont(programFont(QStringLiteral("Terminal"), 10));
    Parm->setBackgroundRole(QPalette::Button);
    QPalette palette = Parm->palette();
    // Base fills the text area, so the memo takes the colour of a button face.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    Parm->setPalette(palette);
    Parm->setAccessibleName(QStringLiteral("コネクトの設定"));
    // Tab moves on to the buttons instead of being typed into a read-only memo.
    Parm->setTabChangesFocus(true);
    Label1->setBuddy(Parm);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Parm, 1);
    addButtons(*this, layout, OKBtn, CancelBtn, QStringLiteral("コネクト"));
    OKBtn->setFocus();
}

void CallConfirmDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every call's question starts on "コネクト", wherever the last one left the keyboard.
    OKBtn->setFocus();
}

// Cancel here does not stop the call: BoardCall sets the upload path on OK alone and starts the
// call either way.
PendingUploadDialog::PendingUploadDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OKBottomDlg1"));
    setWindowTitle(QStringLiteral("アップロード"));
    setModal(true);
    resize(320, 120);

    Label1 = wrappedLabel(
        QStringLiteral("  まだアップロードしていないアーティクルがあります。ここでアップロードしますか？"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1, 1);
    addButtons(*this, layout, OKBtn, CancelBtn, QStringLiteral("OK"));
    OKBtn->setFocus();
}

void PendingUploadDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OKBtn->setFocus();
}

}  // namespace mirview
