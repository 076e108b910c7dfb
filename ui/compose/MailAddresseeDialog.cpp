#include "ui/compose/MailAddresseeDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/compose/UploadFile.h"
#include "core/settings/Settings.h"
#include "core/text/Cp932.h"
#include "resources/Pictures.h"
#include "ui/common/DialogTools.h"
#include "ui/common/MainWindowParts.h"
#include "ui/common/ProgramFont.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"
#include "ui/compose/MailFormDialog.h"

namespace mirview {

namespace {

constexpr int kMaxCallsign = 6;
constexpr int kMaxFontName = 31;
constexpr int kCallRole = Qt::UserRole;  // the recipient's callsign in Shift-JIS

}  // namespace

MailAddresseeDialog::MailAddresseeDialog(MainWindowParts& parts, const Settings& live, QWidget* parent)
    : QDialog(parent), parts_(parts), live_(live) {
    setObjectName(QStringLiteral("BtnBottomDlg"));
    setWindowTitle(QStringLiteral("メール書き込み"));
    setModal(true);

    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(pictures::mailPicture());
    Image1->setAccessibleName(QStringLiteral("メールの絵"));
    Image1->setAccessibleDescription(QStringLiteral("飾りの絵"));
    auto* Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(pictures::toolButton(pictures::Tool::Mail));
    Image2->setAccessibleName(QStringLiteral("メールの絵"));
    Image2->setAccessibleDescription(QStringLiteral("飾りの絵"));
    Calls_ = new QLabel(QStringLiteral("KKKKKK"), this);
    Calls_->setObjectName(QStringLiteral("Calls"));
    Calls_->setTextFormat(Qt::PlainText);
    Calls_->setAlignment(Qt::AlignHCenter);

    ListBox2_ = new QListWidget(this);
    ListBox2_->setObjectName(QStringLiteral("ListBox2"));
    ListBox2_->setSortingEnabled(true);
    ListBox2_->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox2_->setToolTip(QStringLiteral("メンバー一覧"));
    ListBox2_->setAccessibleName(QStringLiteral("メンバー一覧"));
    Edit1_ = new QLineEdit(this);
    Edit1_->setObjectName(QStringLiteral("Edit1"));
    Edit1_->setToolTip(QStringLiteral("上の一覧から選択されたもの"));
    Edit1_->setAccessibleName(QStringLiteral("宛先のコールサイン"));
    limitSjisLength(Edit1_, kMaxCallsign);
    BitBtn1_ = new QPushButton(QStringLiteral("追加 (&A)->"), this);
    BitBtn1_->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1_->setAutoDefault(false);
    BitBtn2_ = new QPushButton(QStringLiteral("<-(&D) 削除"), this);
    BitBtn2_->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2_->setAutoDefault(false);
    ListBox1_ = new QListWidget(this);
    ListBox1_->setObjectName(QStringLiteral("ListBox1"));
    ListBox1_->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1_->setToolTip(QStringLiteral("メールを送る人一覧"));
    ListBox1_->setAccessibleName(QStringLiteral("メールを送る人一覧"));
    OKBtn_ = new QPushButton(QStringLiteral("編集開始"), this);
    OKBtn_->setObjectName(QStringLiteral("OKBtn"));
    OKBtn_->setDefault(true);
    CancelBtn_ = new QPushButton(QStringLiteral("取り消し"), this);
    CancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn_->setAutoDefault(false);

    connect(ListBox2_, &QListWidget::itemClicked, this, &MailAddresseeDialog::ListBox2Click);
    connect(ListBox2_, &QListWidget::currentRowChanged, this, &MailAddresseeDialog::ListBox2Click);
    connect(BitBtn1_, &QPushButton::clicked, this, &MailAddresseeDialog::BitBtn1Click);
    connect(BitBtn2_, &QPushButton::clicked, this, &MailAddresseeDialog::BitBtn2Click);
    connect(OKBtn_, &QPushButton::clicked, this, &MailAddresseeDialog::OKBtnClick);
    connect(CancelBtn_, &QPushButton::clicked, this, &MailAddresseeDialog::reject);

    auto* picture = new QVBoxLayout;
    picture->addWidget(Image1, 0, Qt::AlignHCenter);
    picture->addWidget(Calls_);
    picture->addStretch(1);
    picture->addWidget(Image2, 0, Qt::AlignHCenter);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(Edit1_);
    middle->addWidget(BitBtn1_);
    middle->addWidget(BitBtn2_);
    middle->addStretch(1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(picture);
    lists->addWidget(ListBox2_, 1);
    lists->addLayout(middle);
    lists->addWidget(ListBox1_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn_);
    buttons->addWidget(CancelBtn_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    setTabOrder(ListBox2_, Edit1_);
    setTabOrder(Edit1_, BitBtn1_);
    setTabOrder(BitBtn1_, BitBtn2_);
    setTabOrder(BitBtn2_, ListBox1_);
    setTabOrder(ListBox1_, OKBtn_);
    setTabOrder(OKBtn_, CancelBtn_);

    setFixedSize(520, 260);
    centreOnScreen(this);
}

void MailAddresseeDialog::prepare(const Bytes& userCall, const Lines& members) {
    Calls_->setText(toQt(userCall));
    ListBox2_->clear();
    for (const Bytes& member : members) ListBox2_->addItem(toQt(member));
    OKBtn_->setEnabled(false);
    ListBox1_->clear();
    // Each opening starts the keyboard in the member list, the first field.
    ListBox2_->setFocus();
}

void MailAddresseeDialog::ListBox2Click() {
    QListWidgetItem* item = ListBox2_->currentItem();
    if (item && item->isSelected()) Edit1_->setText(item->text());
}

void MailAddresseeDialog::BitBtn1Click() {
    const QString candidate = Edit1_->text();
    if (!candidate.isEmpty()) {
        QString bad;
        if (std::optional<Bytes> call = toSjis(candidate, &bad)) {
            auto* item = new QListWidgetItem(candidate, ListBox1_);
            item->setData(kCallRole, QByteArray(call->data(), static_cast<qsizetype>(call->size())));
        } else {
            parts_.prompter.tell(this, windowTitle(), cannotEncodeMessage(QStringLiteral("コールサイン"), bad));
        }
    }
    if (!OKBtn_->isEnabled()) OKBtn_->setEnabled(true);
}

void MailAddresseeDialog::BitBtn2Click() {
    if (QListWidgetItem* item = ListBox1_->currentItem(); item && item->isSelected()) delete item;
    if (ListBox1_->count() == 0) OKBtn_->setEnabled(false);
}

void MailAddresseeDialog::OKBtnClick() {
    if (ListBox1_->count() == 0 || !form6_) {
        accept();
        return;
    }
    hide();

    Lines recipients;
    QString to;
    for (int i = 0; i < ListBox1_->count(); ++i) {
        const QListWidgetItem* item = ListBox1_->item(i);
        const QByteArray call = item->data(kCallRole).toByteArray();
        recipients.emplace_back(call.constData(), static_cast<std::size_t>(call.size()));
        to += item->text() + QStringLiteral(" | ");
    }
    const SettingsFile settings(parts_.state.settingsPath());
    Bytes fontName = settings.text(SettingKey::FontName, Reader::MailCommand);
    fontName = cutSjis(fontName, kMaxFontName);
    const int fontSize = settings.number(SettingKey::FontSize, Reader::MailCommand);
    form6_->prepare(to, programFont(toQt(fontName), fontSize));

    // The write happens while the form is still open, so that a mail the upload file could not
    // take stays in the form.
    form6_->setWriter([&](const Bytes& title, const Lines& text) {
        try {
            prependToUploadFile(parts_.state.settingsPath(), buildMailBlocks(recipients, title, text, live_.sign));
            return true;
        } catch (const FileError& error) {
            parts_.prompter.reportError(form6_, QString::fromUtf8(error.what()));
            return false;
        }
    });
    parts_.prompter.runDialog(*form6_);
    form6_->setWriter(nullptr);
    accept();
}

}  // namespace mirview
