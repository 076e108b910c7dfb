/*
 * Builds a modal question that shows a call's settings in a memo and gives its answer as the
 * dialog result. The constructor lays the widgets out once and the window is then reused, so
 * showSettings has to refill the memo before the dialog is run, as BoardCall does at the start of
 * a call.
 */
#include "ui/board/CallConfirmDialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/board/QuestionButtons.h"
#include "ui/common/ProgramFont.h"

namespace mirview {

CallConfirmDialog::CallConfirmDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OKBottomDlg"));
    setWindowTitle(QStringLiteral("RBBSへのコネクト(最新未読読みだし)"));
    setModal(true);
    resize(384, 300);

    introLabel_ = wrappedQuestionLabel(
        QStringLiteral("　設定されているRBBSへのコネクトを開始します。設定を下のメモで確認して下さい。"
                       "もし、内容に変更がある場合は、設定ダイアログで設定し直して下さい。"),
        this);
    settingsMemo_ = new QPlainTextEdit(this);
    settingsMemo_->setObjectName(QStringLiteral("Parm"));
    settingsMemo_->setReadOnly(true);
    settingsMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    settingsMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    settingsMemo_->setFont(programFont(QStringLiteral("Terminal"), 10));
    settingsMemo_->setBackgroundRole(QPalette::Button);
    // A text edit paints its text area with the Base role, so Base takes the button colour here;
    // the memo then looks like part of the window and not like a field to type in.
    QPalette palette = settingsMemo_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    settingsMemo_->setPalette(palette);
    settingsMemo_->setAccessibleName(QStringLiteral("コネクトの設定"));
    // Tab moves on to the buttons instead of being typed into a read-only memo.
    settingsMemo_->setTabChangesFocus(true);
    introLabel_->setBuddy(settingsMemo_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(introLabel_);
    layout->addWidget(settingsMemo_, 1);
    const QuestionButtons buttons = addQuestionButtons(*this, layout, QStringLiteral("コネクト"));
    connectButton_ = buttons.ok;
    cancelButton_ = buttons.cancel;
    connectButton_->setFocus();
}

void CallConfirmDialog::showSettings(const QStringList& lines) {
    // The memo still holds the last call's lines, so it is emptied first; an empty list leaves it
    // blank.
    settingsMemo_->clear();
    for (const QString& line : lines) settingsMemo_->appendPlainText(line);
}

void CallConfirmDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every call's question starts on "コネクト", wherever the last one left the keyboard.
    connectButton_->setFocus();
}

}  // namespace mirview
