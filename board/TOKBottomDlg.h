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
class TOKBottomDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOKBottomDlg(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Parm = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// "アップロード": whether the pending upload file goes out on this call.
class TOKBottomDlg1 : public QDialog {
    Q_OBJECT
public:
    explicit TOKBottomDlg1(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace mirview
