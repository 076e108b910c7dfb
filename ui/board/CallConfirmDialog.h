#pragma once
// "RBBSへのコネクト(最新未読読みだし)", the question before a board call: the call's settings in a
// read-only memo, and "コネクト" / "ｷｬﾝｾﾙ".

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace mirview {

class CallConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit CallConfirmDialog(QWidget* parent = nullptr);

    // The settings of the coming call, one per line, replacing those of the last call.
    void showSettings(const QStringList& lines);

    QLabel* introLabel() const { return introLabel_; }
    QPlainTextEdit* settingsMemo() const { return settingsMemo_; }
    QPushButton* connectButton() const { return connectButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* introLabel_ = nullptr;
    QPlainTextEdit* settingsMemo_ = nullptr;
    QPushButton* connectButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace mirview
