/*
 * Keeps one sorted list in a small fixed-size window that does not block the rest of the program.
 * The widgets are built once, and each refill replaces the rows, whether the window is showing or
 * hidden.
 */
#include "ui/compose/MemberListWindow.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/DialogTools.h"
#include "ui/common/QtText.h"

namespace mirview {

MemberListWindow::MemberListWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("メンバー"));
    setToolTip(QStringLiteral("メンバー一覧"));
    setModal(false);

    memberList_ = new QListWidget(this);
    memberList_->setObjectName(QStringLiteral("ListBox1"));
    memberList_->setSortingEnabled(true);
    memberList_->setAccessibleName(QStringLiteral("メンバー一覧"));
    QPushButton* confirmButton =
        namedFocusButton(this, QStringLiteral("Button1"), QStringLiteral("確認"), ButtonRole::Default);
    // "確認" only puts the list away; the window stays for the next showing.
    connect(confirmButton, &QPushButton::clicked, this, &QWidget::hide);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memberList_, 1);
    layout->addWidget(confirmButton, 0, Qt::AlignHCenter);
    setFixedSize(200, 300);
    centreOnScreen(this);
}

// Replaces the rows instead of adding to them, so empty `members` leaves an empty list. A name
// given twice gets two rows.
void MemberListWindow::fill(const Lines& members) {
    memberList_->clear();
    for (const Bytes& member : members) memberList_->addItem(toQt(member));
}

}  // namespace mirview
