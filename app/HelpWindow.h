#pragma once
// The program's own help: a short manual of its commands and files.

#include <QWidget>

namespace mirview {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // The manual's text, as bundled with the program.
    static QString manualText();
};

}  // namespace mirview
