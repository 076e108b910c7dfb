#include "ui/common/DialogTools.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include "ui/common/QtText.h"

namespace mirview {

SjisLengthValidator::SjisLengthValidator(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State SjisLengthValidator::validate(QString& input, int&) const {
    if (const std::optional<std::string> sjis = toSjis(input)) {
        return static_cast<int>(sjis->size()) <= maxBytes_ ? Acceptable : Invalid;
    }
    return input.size() <= maxBytes_ ? Acceptable : Invalid;
}

void limitSjisLength(QLineEdit* edit, int maxBytes) {
    edit->setMaxLength(maxBytes);
    edit->setValidator(new SjisLengthValidator(maxBytes, edit));
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace mirview
