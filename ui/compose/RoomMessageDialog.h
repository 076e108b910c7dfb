#pragma once
// The room-message dialog: the room to write to (the room list's rooms offered, any name typed)
// and the title; the text is then typed in the external editor.

#include <QDialog>

#include "core/text/TextFile.h"

class QComboBox;
class QLineEdit;

namespace mirview {

class Prompter;

class RoomMessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit RoomMessageDialog(Prompter& prompter, QWidget* parent = nullptr);

    // Offers `rooms` (room names) in the room field, which starts with `room` (may be empty),
    // empties the title and puts the focus on the room name, selected, so that typing replaces it.
    void startWith(const Bytes& room, const Lines& rooms);
    // The room name and the title as typed, in Shift-JIS; valid once the dialog was confirmed.
    const Bytes& roomName() const { return roomName_; }
    const Bytes& title() const { return title_; }

    // "編集開始": refused, with the dialog left open, while a field holds text that code page
    // 932 cannot hold.
    void accept() override;

private:
    Prompter& prompter_;
    QComboBox* roomEdit_;
    QLineEdit* titleEdit_;
    Bytes roomName_;
    Bytes title_;
};

}  // namespace mirview
