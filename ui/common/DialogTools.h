#pragma once
// Small helpers shared by the composing dialogs.

#include <QValidator>

class QLineEdit;
class QWidget;

namespace mirview {

// Limits a line edit to a number of Shift-JIS bytes, the way the board counts a title or a
// callsign. Text that code page 932 cannot hold is let through here and refused when the
// dialog is confirmed.
class SjisLengthValidator : public QValidator {
public:
    SjisLengthValidator(int maxBytes, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int maxBytes_;
};

void limitSjisLength(QLineEdit* edit, int maxBytes);

// Moves a window to the middle of its screen.
void centreOnScreen(QWidget* window);

}  // namespace mirview
