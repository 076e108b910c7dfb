/*
 * Builds the modal OK/Cancel question from the shared question pieces and keeps the keyboard on
 * OK. The caller reads the answer from the dialog's result code.
 */
#include "ui/board/PendingUploadDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/board/QuestionButtons.h"

namespace mirview {

PendingUploadDialog::PendingUploadDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OKBottomDlg1"));
    setWindowTitle(QStringLiteral("アップロード"));
    setModal(true);
    resize(320, 120);

    questionLabel_ = wrappedQuestionLabel(
        QStringLiteral("  まだアップロードしていないアーティクルがあります。ここでアップロードしますか？"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(questionLabel_, 1);
    const QuestionButtons buttons = addQuestionButtons(*this, layout, QStringLiteral("OK"));
    okButton_ = buttons.ok;
    cancelButton_ = buttons.cancel;
    okButton_->setFocus();
}

void PendingUploadDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the same dialog again would otherwise leave the focus where the last showing ended,
    // perhaps on Cancel.
    okButton_->setFocus();
}

}  // namespace mirview
