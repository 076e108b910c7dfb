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

    ListBox1_ = new QListWidget(this);
    ListBox1_->setObjectName(QStringLiteral("ListBox1"));
    ListBox1_->setSortingEnabled(true);
    ListBox1_->setAccessibleName(QStringLiteral("メンバー一覧"));
    Button1_ = new QPushButton(QStringLiteral("確認"), this);
    Button1_->setObjectName(QStringLiteral("Button1"));
    Button1_->setDefault(true);
    connect(Button1_, &QPushButton::clicked, this, &MemberListWindow::Button1Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1_, 1);
    layout->addWidget(Button1_, 0, Qt::AlignHCenter);
    setFixedSize(200, 300);
    centreOnScreen(this);
}

void MemberListWindow::fill(const Lines& members) {
    ListBox1_->clear();
    for (const Bytes& member : members) ListBox1_->addItem(toQt(member));
}

void MemberListWindow::Button1Click() { hide(); }

}  // namespace mirview
