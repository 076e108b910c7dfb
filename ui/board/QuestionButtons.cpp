/*
 * Makes the question label and the OK/Cancel row of a dialog, with the clicks already tied to
 * accept() and reject().
 */
#include "ui/board/QuestionButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/DialogTools.h"

namespace mirview {

QLabel* wrappedQuestionLabel(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    return label;
}

QuestionButtons addQuestionButtons(QDialog& dialog, QVBoxLayout* layout, const QString& okText) {
    QuestionButtons buttons;
    buttons.ok = namedButton(&dialog, QStringLiteral("OKBtn"), okText, ButtonRole::Default);
    // namedButton switches auto-default off for both buttons. Only OK gets it back, so Cancel does
    // not become the default button by taking the focus.
    buttons.ok->setAutoDefault(true);
    buttons.cancel = namedButton(&dialog, QStringLiteral("CancelBtn"), QStringLiteral("ｷｬﾝｾﾙ"));
    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    layout->addLayout(buttonRow({buttons.ok, buttons.cancel}));
    // Both buttons are children of `dialog`, which deletes them.
    return buttons;
}

}  // namespace mirview
