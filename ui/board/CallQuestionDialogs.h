#pragma once
// The two questions before a board call: the confirmation that lists the call's settings, and
// the offer to send the upload file that is still waiting.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace mirview {

// "RBBSへのコネクト(最新未読読みだし)": the settings of the call in the memo Parm, and
// "コネクト" / "ｷｬﾝｾﾙ".
class CallConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit CallConfirmDialog(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Parm = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// "アップロード": whether the pending upload file goes out on this call.
class PendingUploadDialog : public QDialog {
    Q_OBJECT
public:
    explicit PendingUploadDialog(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace mirview
