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
    void setMailForm(MailFormDialog& form6) { form6_ = &form6; }

    // Shows the user's callsign, refills the member list, empties the recipients and disables
    // "編集開始". The candidate edit keeps its text.
    void prepare(const Bytes& userCall, const Lines& members);

    void ListBox2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void OKBtnClick();

private:
    MainWindowParts& parts_;
    const Settings& live_;
    MailFormDialog* form6_ = nullptr;
    QLabel* Calls_;
    QListWidget* ListBox2_;
    QLineEdit* Edit1_;
    QPushButton* BitBtn1_;
    QPushButton* BitBtn2_;
    QListWidget* ListBox1_;
    QPushButton* OKBtn_;
    QPushButton* CancelBtn_;
};

}  // namespace mirview
