/*
 * Creates and sets up the widgets of a dialog and guards its Shift-JIS fields in two stages: the
 * validator bounds the length while the user types, and sjisFieldText converts the text and
 * reports a character that does not fit. Labels and buttons belong to the parent passed in.
 */
#include "ui/common/DialogTools.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"

namespace mirview {

SjisLengthValidator::SjisLengthValidator(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State SjisLengthValidator::validate(QString& input, int&) const {
    if (const std::optional<std::string> sjis = toSjis(input)) {
        // With a limit of 8, four kanji take 8 bytes and pass; a fifth makes 10, and on Invalid
        // the line edit refuses the change.
        return static_cast<int>(sjis->size()) <= maxBytes_ ? Acceptable : Invalid;
    }
    // Text without a Shift-JIS form has no byte count, so its UTF-16 units are held against the
    // same limit.
    return input.size() <= maxBytes_ ? Acceptable : Invalid;
}

void limitSjisLength(QLineEdit* edit, int maxBytes) {
    // A character takes at least one byte, so text longer than maxBytes characters cannot fit; the
    // validator then counts the real bytes. The line edit owns the validator.
    edit->setMaxLength(maxBytes);
    edit->setValidator(new SjisLengthValidator(maxBytes, edit));
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    // The frame includes the title bar, and move() places the frame's corner, so the whole window
    // is centred within the area that desktop panels leave free.
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void setUpFixedDialog(QDialog* dialog, const QString& objectName, const QString& title) {
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    // Changing the flags hides a window that is already visible, so this has to run before the
    // dialog is shown.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    dialog->setModal(true);
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* namedButton(QWidget* parent, const QString& objectName, const QString& caption, ButtonRole role) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // Inside a dialog Qt turns auto-default on by itself, and a button that gets the focus would
    // then take over as the default.
    button->setAutoDefault(false);
    button->setDefault(role == ButtonRole::Default);
    return button;
}

// The row has no parent until the caller adds it to a layout.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* button : buttons) row->addWidget(button);
    return row;
}

QPushButton* namedFocusButton(QWidget* parent, const QString& objectName, const QString& caption, ButtonRole role) {
    QPushButton* button = namedButton(parent, objectName, caption, role);
    button->setAutoDefault(true);
    return button;
}

std::optional<std::string> sjisFieldText(Prompter& prompter, QWidget* dialog, QWidget* field, const QString& text,
                                         const QString& fieldName) {
    QString bad;
    std::optional<std::string> sjis = toSjis(text, &bad);
    if (!sjis) {
        prompter.tell(dialog, dialog->windowTitle(), cannotEncodeMessage(fieldName, bad));
        field->setFocus();
    }
    return sjis;
}

}  // namespace mirview
