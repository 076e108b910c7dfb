/*
 * Collects the recipients of a mail and passes them to the mail form. `prepare` resets the lists
 * for each opening, then members are copied into the candidate edit and from there added to the
 * recipients. `startEditing` hides this dialog, runs the form and gives it a writer function that
 * stores one block per recipient while the form is still open. The recipient list is the only
 * store of the recipients: each item shows the text and carries its Shift-JIS bytes. Unless
 * `setMailForm` has been called, starting the editing just closes the dialog.
 */
#include "ui/compose/MailAddresseeDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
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
// Set in `addRecipient` and read in `startEditing`, so the text is converted once, at the moment
// an unencodable character can still be corrected.
constexpr int kCallRole = Qt::UserRole;  // the recipient's callsign in Shift-JIS

// One of the dialog's two mail pictures, there for looks only.
QLabel* decorationPicture(const QString& objectName, const QPixmap& picture, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setPixmap(picture);
    label->setAccessibleName(QStringLiteral("メールの絵"));
    label->setAccessibleDescription(QStringLiteral("飾りの絵"));
    return label;
}

}  // namespace

// Builds the widgets, connects them and lays them out. The lists stay empty until `prepare`, which
// must therefore run before each showing.
MailAddresseeDialog::MailAddresseeDialog(MainWindowParts& parts, const Settings& live, QWidget* parent)
    : QDialog(parent), parts_(parts), live_(live) {
    setObjectName(QStringLiteral("BtnBottomDlg"));
    setWindowTitle(QStringLiteral("メール書き込み"));
    setModal(true);

    QLabel* mailPicture = decorationPicture(QStringLiteral("Image1"), pictures::mailPicture(), this);
    QLabel* toolPicture = decorationPicture(QStringLiteral("Image2"), pictures::toolButton(pictures::Tool::Mail), this);
    userCallLabel_ = plainLabel(QStringLiteral("KKKKKK"), this);
    userCallLabel_->setObjectName(QStringLiteral("Calls"));
    userCallLabel_->setAlignment(Qt::AlignHCenter);

    memberList_ = new QListWidget(this);
    memberList_->setObjectName(QStringLiteral("ListBox2"));
    // Rows are ordered by their text, not by the order of `members`, so a row number here is no
    // index into that list. The recipient list below is unsorted and keeps the order of adding,
    // which is also the order handed to the mail blocks.
    memberList_->setSortingEnabled(true);
    memberList_->setSelectionMode(QAbstractItemView::SingleSelection);
    memberList_->setToolTip(QStringLiteral("メンバー一覧"));
    memberList_->setAccessibleName(QStringLiteral("メンバー一覧"));
    candidateEdit_ = new QLineEdit(this);
    candidateEdit_->setObjectName(QStringLiteral("Edit1"));
    candidateEdit_->setToolTip(QStringLiteral("上の一覧から選択されたもの"));
    candidateEdit_->setAccessibleName(QStringLiteral("宛先のコールサイン"));
    limitSjisLength(candidateEdit_, kMaxCallsign);
    // The filter sees the edit's keys before the edit does, which is what lets `eventFilter` take
    // Enter away from the default button.
    candidateEdit_->installEventFilter(this);
    QPushButton* addButton = namedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("追加 (&A)->"));
    QPushButton* removeButton = namedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("<-(&D) 削除"));
    recipientList_ = new QListWidget(this);
    recipientList_->setObjectName(QStringLiteral("ListBox1"));
    recipientList_->setSelectionMode(QAbstractItemView::SingleSelection);
    recipientList_->setToolTip(QStringLiteral("メールを送る人一覧"));
    recipientList_->setAccessibleName(QStringLiteral("メールを送る人一覧"));
    startEditingButton_ =
        namedFocusButton(this, QStringLiteral("OKBtn"), QStringLiteral("編集開始"), ButtonRole::Default);
    QPushButton* cancelButton = namedButton(this, QStringLiteral("CancelBtn"), QStringLiteral("取り消し"));

    // Both signals are needed. Moving with the arrow keys changes the row without a click, and
    // clicking the row that is already current changes no row, yet should copy the member again
    // after the edit was altered.
    connect(memberList_, &QListWidget::itemClicked, this, &MailAddresseeDialog::copyChosenMember);
    connect(memberList_, &QListWidget::currentRowChanged, this, &MailAddresseeDialog::copyChosenMember);
    connect(addButton, &QPushButton::clicked, this, &MailAddresseeDialog::addRecipient);
    connect(removeButton, &QPushButton::clicked, this, &MailAddresseeDialog::removeRecipient);
    connect(startEditingButton_, &QPushButton::clicked, this, &MailAddresseeDialog::startEditing);
    connect(cancelButton, &QPushButton::clicked, this, &MailAddresseeDialog::reject);

    auto* picture = new QVBoxLayout;
    picture->addWidget(mailPicture, 0, Qt::AlignHCenter);
    picture->addWidget(userCallLabel_);
    picture->addStretch(1);
    picture->addWidget(toolPicture, 0, Qt::AlignHCenter);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(candidateEdit_);
    middle->addWidget(addButton);
    middle->addWidget(removeButton);
    middle->addStretch(1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(picture);
    lists->addWidget(memberList_, 1);
    lists->addLayout(middle);
    lists->addWidget(recipientList_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttonRow({startEditingButton_, cancelButton}));
    // The keyboard follows the order of work: choose a member, correct the candidate, add or
    // remove, look over the recipients, then start or cancel.
    setTabOrder(memberList_, candidateEdit_);
    setTabOrder(candidateEdit_, addButton);
    setTabOrder(addButton, removeButton);
    setTabOrder(removeButton, recipientList_);
    setTabOrder(recipientList_, startEditingButton_);
    setTabOrder(startEditingButton_, cancelButton);

    setFixedSize(520, 260);
    centreOnScreen(this);
}

void MailAddresseeDialog::prepare(const Bytes& userCall, const Lines& members) {
    userCallLabel_->setText(toQt(userCall));
    // Emptying the list may signal a row change. `copyChosenMember` then finds no current item, so
    // the candidate edit is left alone.
    memberList_->clear();
    for (const Bytes& member : members) memberList_->addItem(toQt(member));
    // The recipients start empty, so editing cannot be started until something is added.
    startEditingButton_->setEnabled(false);
    recipientList_->clear();
    // Each opening starts the keyboard in the member list, the first field.
    memberList_->setFocus();
}

bool MailAddresseeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == candidateEdit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt reports the main Enter key and the one on the number pad as different keys, so both
        // are tested.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            addRecipient();
            return true;
        }
    }
    // Everything else, including other keys in the edit, gets the usual handling.
    return QDialog::eventFilter(watched, event);
}

void MailAddresseeDialog::copyChosenMember() {
    QListWidgetItem* item = memberList_->currentItem();
    // An item can be current without being selected, so both are checked; otherwise a member
    // nobody picked could overwrite typed text.
    if (item && item->isSelected()) candidateEdit_->setText(item->text());
}

// The candidate is taken as typed, without trimming or a look at the member list, so people
// outside the list can be written to.
void MailAddresseeDialog::addRecipient() {
    const QString candidate = candidateEdit_->text();
    if (!candidate.isEmpty()) {
        QString bad;
        if (std::optional<Bytes> call = toSjis(candidate, &bad)) {
            // Constructing the item with the list as parent appends it and makes the list its
            // owner.
            auto* item = new QListWidgetItem(candidate, recipientList_);
            item->setData(kCallRole, QByteArray(call->data(), static_cast<qsizetype>(call->size())));
        } else {
            // Nothing joins the list in this case, and the edit keeps its text so that the named
            // character can be corrected.
            parts_.prompter.tell(this, windowTitle(), cannotEncodeMessage(QStringLiteral("コールサイン"), bad));
        }
    }
    if (!startEditingButton_->isEnabled()) startEditingButton_->setEnabled(true);
}

void MailAddresseeDialog::removeRecipient() {
    // Deleting the item also takes it out of the list, so the count below is already the new one.
    // Removing the last of one gives 0 and disables the button.
    if (QListWidgetItem* item = recipientList_->currentItem(); item && item->isSelected()) delete item;
    if (recipientList_->count() == 0) startEditingButton_->setEnabled(false);
}

void MailAddresseeDialog::startEditing() {
    // The list can be empty here, because `addRecipient` enables the button even for an empty
    // candidate. Closing is then all that happens, and no block is written.
    if (recipientList_->count() == 0 || !mailForm_) {
        accept();
        return;
    }
    // Only hidden, not finished: the lists are still read below, and `accept()` at the end closes
    // the dialog.
    hide();

    Lines recipients;
    QString to;
    for (int i = 0; i < recipientList_->count(); ++i) {
        const QListWidgetItem* item = recipientList_->item(i);
        const QByteArray call = item->data(kCallRole).toByteArray();
        recipients.emplace_back(call.constData(), static_cast<std::size_t>(call.size()));
        // Each name is followed by the separator, the last one too: "AAA" and "BBB" become "AAA |
        // BBB | ". This text is for display; the blocks use `recipients`.
        to += item->text() + QStringLiteral(" | ");
    }
    const SettingsFile settings(parts_.state.settingsPath());
    Bytes fontName = settings.text(SettingKey::FontName, Reader::MailCommand);
    // The cut is made on the Shift-JIS bytes, before `toQt` turns the name into text.
    fontName = cutSjis(fontName, kMaxFontName);
    const int fontSize = settings.number(SettingKey::FontSize, Reader::MailCommand);
    // Must come before the form is shown, since it clears the title and text of the previous mail.
    mailForm_->prepare(to, programFont(toQt(fontName), fontSize));

    // The write happens while the form is still open, so that a mail the upload file could not
    // take stays in the form.
    mailForm_->setWriter([&](const Bytes& title, const Lines& text) {
        try {
            prependToUploadFile(parts_.state.settingsPath(), buildMailBlocks(recipients, title, text, live_.sign));
            return true;
        } catch (const FileError& error) {
            parts_.prompter.reportError(mailForm_, QString::fromUtf8(error.what()));
            return false;
        }
    });
    // The result is not looked at: a confirmed mail was stored by the writer, and a cancelled one
    // needs nothing more.
    parts_.prompter.runDialog(*mailForm_);
    // Dropped before `recipients` goes out of scope, so the form keeps no function that refers to
    // it.
    mailForm_->setWriter(nullptr);
    accept();
}

}  // namespace mirview
