#pragma once
// The member list window: every author met while reading, sorted, for reference. Not modal;
// "確認" hides it.

#include <QDialog>

#include "core/text/TextFile.h"

class QListWidget;

namespace mirview {

class MemberListWindow : public QDialog {
    Q_OBJECT
public:
    explicit MemberListWindow(QWidget* parent = nullptr);

    // Refills the list with `members`.
    void fill(const Lines& members);

private:
    QListWidget* memberList_;
};

}  // namespace mirview
