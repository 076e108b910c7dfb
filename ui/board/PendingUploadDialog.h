#pragma once
// "アップロード", asked before a board call when the upload file is waiting: whether it goes out
// on this call.

#include <QDialog>

class QLabel;
class QPushButton;

namespace mirview {

class PendingUploadDialog : public QDialog {
    Q_OBJECT
public:
    explicit PendingUploadDialog(QWidget* parent = nullptr);

    QLabel* questionLabel() const { return questionLabel_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* questionLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace mirview
