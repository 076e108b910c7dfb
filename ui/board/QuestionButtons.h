#pragma once
// What the two questions before a board call share: the word-wrapped question and the row of
// OK and Cancel under it.

#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace mirview {

// The question as plain text, wrapped to the dialog's width (object name Label1).
QLabel* wrappedQuestionLabel(const QString& text, QWidget* parent);

struct QuestionButtons {
    QPushButton* ok = nullptr;      // OKBtn: the default button (Enter), ends the dialog with OK
    QPushButton* cancel = nullptr;  // CancelBtn "ｷｬﾝｾﾙ": the escape button, ends it with Cancel
};

// Adds OK and Cancel side by side at the right, below what `layout` holds.
QuestionButtons addQuestionButtons(QDialog& dialog, QVBoxLayout* layout, const QString& okText);

}  // namespace mirview
