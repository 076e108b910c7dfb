#pragma once
// The mail addressee dialog: recipients picked from the member list or typed by hand; its
// "編集開始" opens the mail form and, when that is confirmed, writes one block per recipient.

#include <QDialog>

#include "core/text/TextFile.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace mirview {

struct Settings;
class MailFormDialog;
struct MainWindowParts;

class MailAddresseeDialog : public QDialog {
    Q_OBJECT
public:
    MailAddresseeDialog(MainWindowParts& parts, const Settings& live, QWidget* parent = nullptr);
    // The mail form, created after this dialog at program start.
    void setMailForm(MailFormDialog& form) { mailForm_ = &form; }

    // Shows the user's callsign, refills the member list, empties the recipients and disables
    // "編集開始". The candidate edit keeps its text.
    void prepare(const Bytes& userCall, const Lines& members);

protected:
    // Enter in the candidate edit adds it as "追加" does, and goes no further: it neither presses
    // "編集開始" nor clears what was typed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A click on the member list copies the chosen member into the candidate edit; with none
    // chosen the edit keeps its text.
    void copyChosenMember();
    // "追加": the candidate, unless empty, joins the recipients (again, if already there); either
    // way "編集開始" is enabled.
    void addRecipient();
    // "削除": the chosen recipient leaves the list; "編集開始" is disabled when none is left.
    void removeRecipient();
    // "編集開始": with recipients, hides this dialog and opens the mail form, which writes one
    // block per recipient when confirmed; without, just closes.
    void startEditing();

    MainWindowParts& parts_;
    const Settings& live_;
    MailFormDialog* mailForm_ = nullptr;
    QLabel* userCallLabel_;
    QListWidget* memberList_;
    QLineEdit* candidateEdit_;
    QListWidget* recipientList_;
    QPushButton* startEditingButton_;
};

}  // namespace mirview
