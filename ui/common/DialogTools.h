#pragma once
// The pieces every dialog of the program is built from: plain-text labels, named buttons, the
// row of buttons that closes a dialog, Shift-JIS length limits and centring.

#include <QString>
#include <QValidator>
#include <initializer_list>
#include <optional>
#include <string>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace mirview {

class Prompter;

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

// A modal dialog of a fixed size with its object name and title, and a close box only.
void setUpFixedDialog(QDialog* dialog, const QString& objectName, const QString& title);

// A label that shows `text` as plain text, never as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent);

enum class ButtonRole {
    Plain,    // never the default button
    Default,  // the button Enter presses
};

// A push button with its object name and caption.
QPushButton* namedButton(QWidget* parent, const QString& objectName, const QString& caption,
                         ButtonRole role = ButtonRole::Plain);

// The buttons side by side at the right, as a dialog's closing row.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons);

// A named button that Enter presses while it has the focus (Qt's auto-default), whatever the
// dialog's default button is; `role` says whether it is also the default.
QPushButton* namedFocusButton(QWidget* parent, const QString& objectName, const QString& caption,
                              ButtonRole role = ButtonRole::Plain);

// The text typed into `field` of `dialog` in Shift-JIS. Nothing when it holds a character that
// code page 932 cannot hold: the user is told so, naming the field by `fieldName`, and the
// keyboard goes back to the field.
std::optional<std::string> sjisFieldText(Prompter& prompter, QWidget* dialog, QWidget* field, const QString& text,
                                         const QString& fieldName);

}  // namespace mirview
