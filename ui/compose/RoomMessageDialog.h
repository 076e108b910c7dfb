#pragma once
// The room-message dialog: the room to write to and the title; the text is then typed in the
// external editor.

#include <QDialog>

#include "core/text/TextFile.h"

class QLineEdit;

namespace mirview {

class Prompter;

class RoomMessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit RoomMessageDialog(Prompter& prompter, QWidget* parent = nullptr);

    // Empties both edits and puts the focus on the room name.
    void clearFields();
    // The room name and the title as typed, in Shift-JIS; valid once the dialog was confirmed.
    const Bytes& roomName() const { return roomName_; }
    const Bytes& title() const { return title_; }

    // "編集開始": refused, with the dialog left open, while a field holds text that code page
    // 932 cannot hold.
    void accept() override;

private:
    Prompter& prompter_;
    QLineEdit* roomEdit_;
    QLineEdit* titleEdit_;
    Bytes roomName_;
    Bytes title_;
};

}  // namespace mirview
