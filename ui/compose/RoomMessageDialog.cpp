#include "ui/compose/RoomMessageDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/DialogTools.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"

namespace mirview {

namespace {

constexpr int kMaxTitle = 40;

}  // namespace

RoomMessageDialog::RoomMessageDialog(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("BtnBottomDlg1"));
    setWindowTitle(QStringLiteral("メッセージ書き込み"));
    setModal(true);

    auto* roomLabel = new QLabel(QStringLiteral("書き込むルーム名"), this);
    roomLabel->setTextFormat(Qt::PlainText);
    Edit1_ = new QLineEdit(this);
    Edit1_->setObjectName(QStringLiteral("Edit1"));
    roomLabel->setBuddy(Edit1_);

    auto* titleLabel = new QLabel(QStringLiteral("タイトル"), this);
    titleLabel->setTextFormat(Qt::PlainText);
    Edit2_ = new QLineEdit(this);
    Edit2_->setObjectName(QStringLiteral("Edit2"));
    limitSjisLength(Edit2_, kMaxTitle);
    titleLabel->setBuddy(Edit2_);

    Button1_ = new QPushButton(QStringLiteral("編集開始"), this);
    Button1_->setObjectName(QStringLiteral("Button1"));
    Button1_->setDefault(true);
    Button2_ = new QPushButton(QStringLiteral("取り消し"), this);
    Button2_->setObjectName(QStringLiteral("Button2"));
    connect(Button1_, &QPushButton::clicked, this, &RoomMessageDialog::accept);
    connect(Button2_, &QPushButton::clicked, this, &RoomMessageDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(roomLabel, 0, 0);
    fields->addWidget(Edit1_, 0, 1);
    fields->addWidget(titleLabel, 1, 0);
    fields->addWidget(Edit2_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1_);
    buttons->addWidget(Button2_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setTabOrder(Edit1_, Edit2_);
    setTabOrder(Edit2_, Button1_);
    setTabOrder(Button1_, Button2_);

    setFixedSize(384, 150);
    centreOnScreen(this);
}

void RoomMessageDialog::clearFields() {
    Edit1_->clear();
    Edit2_->clear();
    room_.clear();
    title_.clear();
    Edit1_->setFocus();
}

void RoomMessageDialog::accept() {
    QString bad;
    std::optional<Bytes> room = toSjis(Edit1_->text(), &bad);
    if (!room) {
        prompter_.tell(this, windowTitle(), cannotEncodeMessage(QStringLiteral("ルーム名"), bad));
        Edit1_->setFocus();
        return;
    }
    std::optional<Bytes> title = toSjis(Edit2_->text(), &bad);
    if (!title) {
        prompter_.tell(this, windowTitle(), cannotEncodeMessage(QStringLiteral("タイトル"), bad));
        Edit2_->setFocus();
        return;
    }
    room_ = std::move(*room);
    title_ = std::move(*title);
    QDialog::accept();
}

}  // namespace mirview
