#pragma once
// The member list window: every author met while reading, sorted, for reference. Not modal.

#include <QDialog>

#include "core/text/TextFile.h"

class QListWidget;
class QPushButton;

namespace mirview {

class MemberListWindow : public QDialog {
    Q_OBJECT
public:
    explicit MemberListWindow(QWidget* parent = nullptr);

    // Refills the list with `members`.
    void fill(const Lines& members);
    // "確認" hides the window.
    void Button1Click();

private:
    QListWidget* ListBox1_;
    QPushButton* Button1_;
};

}  // namespace mirview
