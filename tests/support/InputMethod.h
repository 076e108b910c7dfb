#pragma once
// Text typed as an input method commits it: how Japanese reaches an edit.

#include <QApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QWidget>

namespace mirview::test {

// Commits `text` to `widget` one character at a time.
inline void commitText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QInputMethodEvent event;
        event.setCommitString(QString(c));
        QApplication::sendEvent(widget, &event);
    }
}

}  // namespace mirview::test
