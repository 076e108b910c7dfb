/*
 * Asks for a room and a title, and hands them on as Shift-JIS bytes once both fields convert. The
 * widgets are built once and used again, so startWith has to run before each showing to drop the
 * previous input and results. Confirming goes through accept, which fills the results before it
 * closes the dialog; cancelling leaves them as startWith set them.
 */
#include "ui/compose/RoomMessageDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/DialogTools.h"
#include "ui/common/QtText.h"

namespace mirview {

namespace {

constexpr int kMaxTitle = 40;

}  // namespace

RoomMessageDialog::RoomMessageDialog(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("BtnBottomDlg1"));
    setWindowTitle(QStringLiteral("メッセージ書き込み"));
    setModal(true);

    QLabel* roomLabel = plainLabel(QStringLiteral("書き込むルーム名"), this);
    roomEdit_ = new QComboBox(this);
    roomEdit_->setObjectName(QStringLiteral("Edit1"));
    roomEdit_->setEditable(true);
    // What is typed stays as typed: no completion changes it, and Enter presses the default
    // button instead of adding a room to the list.
    roomEdit_->setCompleter(nullptr);
    roomEdit_->setInsertPolicy(QComboBox::NoInsert);
    roomLabel->setBuddy(roomEdit_);

    QLabel* titleLabel = plainLabel(QStringLiteral("タイトル"), this);
    titleEdit_ = new QLineEdit(this);
    titleEdit_->setObjectName(QStringLiteral("Edit2"));
    limitSjisLength(titleEdit_, kMaxTitle);
    titleLabel->setBuddy(titleEdit_);

    // Enter presses whichever of the two buttons has the focus.
    QPushButton* startButton =
        namedFocusButton(this, QStringLiteral("Button1"), QStringLiteral("編集開始"), ButtonRole::Default);
    QPushButton* cancelButton = namedFocusButton(this, QStringLiteral("Button2"), QStringLiteral("取り消し"));
    connect(startButton, &QPushButton::clicked, this, &RoomMessageDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &RoomMessageDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(roomLabel, 0, 0);
    fields->addWidget(roomEdit_, 0, 1);
    fields->addWidget(titleLabel, 1, 0);
    fields->addWidget(titleEdit_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttonRow({startButton, cancelButton}));
    // The Tab key follows the order of filling in: room, title, start, cancel.
    setTabOrder(roomEdit_, titleEdit_);
    setTabOrder(titleEdit_, startButton);
    setTabOrder(startButton, cancelButton);

    setFixedSize(384, 150);
    centreOnScreen(this);
}

void RoomMessageDialog::startWith(const Bytes& room, const Lines& rooms) {
    roomEdit_->clear();
    for (const Bytes& name : rooms) roomEdit_->addItem(toQt(name));
    // This has to follow the filling: the first item added to an empty combo box becomes the
    // current one, and its name would otherwise stand in the field in place of `room`.
    roomEdit_->setEditText(toQt(room));
    titleEdit_->clear();
    // The results of an earlier confirmation go as well, so a cancelled dialog leaves both empty.
    roomName_.clear();
    title_.clear();
    roomEdit_->setFocus();
    roomEdit_->lineEdit()->selectAll();
}

void RoomMessageDialog::accept() {
    std::optional<Bytes> room =
        sjisFieldText(prompter_, this, roomEdit_, roomEdit_->currentText(), QStringLiteral("ルーム名"));
    if (!room) return;
    std::optional<Bytes> title =
        sjisFieldText(prompter_, this, titleEdit_, titleEdit_->text(), QStringLiteral("タイトル"));
    if (!title) return;
    // Both results are stored only after both fields have converted. With a good room name and a
    // refused title, roomName_ is still empty, as startWith left it.
    roomName_ = std::move(*room);
    title_ = std::move(*title);
    QDialog::accept();
}

}  // namespace mirview
