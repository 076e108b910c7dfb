#include "app/Program.h"

#include <QAction>
#include <QToolButton>

#include "app/MainWindow.h"
#include "ui/board/BoardCall.h"
#include "ui/board/CallConfirmDialog.h"
#include "ui/board/CallProgressDialog.h"
#include "ui/board/PendingUploadDialog.h"
#include "ui/common/Prompter.h"
#include "ui/compose/Composer.h"
#include "ui/compose/MailAddresseeDialog.h"
#include "ui/compose/MailFormDialog.h"
#include "ui/compose/MemberListWindow.h"
#include "ui/compose/RoomMessageDialog.h"
#include "ui/reading/ArticleBrowser.h"
#include "ui/reading/LogLoader.h"
#include "ui/settings/DirectoryPicker.h"
#include "ui/settings/SettingsDialog.h"
#include "ui/settings/SetupWizard.h"

namespace mirview {

Program::Program(Prompter& prompter) : prompter_(prompter) {
    // The main window first: its creation reads the start-up settings and today's log.
    form1_ = std::make_unique<MainWindow>(prompter_);
    form1_->startUp();
    // Then, in this order: the directory picker, the setup wizard (which runs now when its flag
    // file is present), the settings dialog, the About box, the mail dialogs and member list,
    // the room-message dialog, and the dialogs of a call.
    dirSelDig_ = std::make_unique<DirectoryPicker>(form1_.get());
    form9_ = std::make_unique<SetupWizard>(form1_->parts(), *dirSelDig_, form1_.get());
    form9_->runOnFirstStart();
    setUp_ = std::make_unique<SettingsDialog>(form1_->parts(), *dirSelDig_, live_, form1_.get());
    setUp_->loadAtStart();
    form1_->createAboutBox();
    btnBottomDlg_ = std::make_unique<MailAddresseeDialog>(form1_->parts(), liveSettings(), form1_.get());
    form6_ = std::make_unique<MailFormDialog>(prompter_, form1_.get());
    btnBottomDlg_->setMailForm(*form6_);
    form7_ = std::make_unique<MemberListWindow>(form1_.get());
    btnBottomDlg1_ = std::make_unique<RoomMessageDialog>(prompter_, form1_.get());
    composer_ = std::make_unique<Composer>(form1_->parts(), liveSettings(), *btnBottomDlg_, *form7_, *btnBottomDlg1_);
    okBottomDlg_ = std::make_unique<CallConfirmDialog>(form1_.get());
    infoTerm_ = std::make_unique<CallProgressDialog>(form1_->parts(), form1_.get());
    okBottomDlg1_ = std::make_unique<PendingUploadDialog>(form1_.get());
    unreadCall_ = std::make_unique<BoardCall>(
        form1_->parts(), [loader = &form1_->logLoader()] { loader->readLog(LoadMode::CallCapture); }, liveSettings(),
        *okBottomDlg_, *infoTerm_, *okBottomDlg1_);
    connectCommands();
}

Program::~Program() = default;

void Program::connectCommands() {
    const MainWindowCommands& window = form1_->commands();
    // Where the main menu, the tree's popup and the toolbar each have an item for one command,
    // every one of them runs that very command.
    SettingsDialog* settings = setUp_.get();
    for (QAction* item : {window.settingsItem, window.settingsPopupItem})
        QObject::connect(item, &QAction::triggered, settings, &SettingsDialog::openSettings);
    QObject::connect(window.settingsButton, &QToolButton::clicked, settings, &SettingsDialog::openSettings);

    Composer* composer = composer_.get();
    QObject::connect(window.replyPopupItem, &QAction::triggered, composer, &Composer::writeReply);
    form1_->browser().reply = [composer] { composer->writeReply(); };
    for (QAction* item : {window.writeRoomItem, window.writeRoomPopupItem})
        QObject::connect(item, &QAction::triggered, composer, &Composer::writeRoomMessage);
    QObject::connect(window.writeRoomButton, &QToolButton::clicked, composer, &Composer::writeRoomMessage);
    for (QAction* item : {window.writeMailItem, window.writeMailPopupItem})
        QObject::connect(item, &QAction::triggered, composer, &Composer::writeMail);
    QObject::connect(window.writeMailButton, &QToolButton::clicked, composer, &Composer::writeMail);
    QObject::connect(window.membersItem, &QAction::triggered, composer, &Composer::showMembers);
    QObject::connect(window.membersButton, &QToolButton::clicked, composer, &Composer::showMembers);
    // The popup's item of the upload file's editing runs it too.
    for (QAction* item : {window.editUploadItem, window.editUploadPopupItem})
        QObject::connect(item, &QAction::triggered, composer, &Composer::editUploadFile);
    QObject::connect(window.editUploadButton, &QToolButton::clicked, composer, &Composer::editUploadFile);

    BoardCall* call = unreadCall_.get();
    QObject::connect(window.callBoardItem, &QAction::triggered, form1_.get(), [call] { call->callBoard(); });
}

}  // namespace mirview
