#include "app/Program.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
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

Program::Program(Prompter& prompter, std::chrono::milliseconds minute) : prompter_(prompter) {
    // The main window first: its creation reads the start-up settings and today's log.
    mainWindow_ = std::make_unique<MainWindow>(prompter_);
    mainWindow_->startUp();
    // Then, in this order: the directory picker, the setup wizard (which runs now when its flag
    // file is present), the settings dialog, the About box, the mail dialogs and member list,
    // the room-message dialog, and the dialogs of a call.
    directoryPicker_ = std::make_unique<DirectoryPicker>(mainWindow_.get());
    setupWizard_ = std::make_unique<SetupWizard>(mainWindow_->parts(), *directoryPicker_, mainWindow_.get());
    setupWizard_->runOnFirstStart();
    settingsDialog_ =
        std::make_unique<SettingsDialog>(mainWindow_->parts(), *directoryPicker_, live_, mainWindow_.get());
    settingsDialog_->loadAtStart();
    mainWindow_->createAboutBox();
    mailAddresseeDialog_ =
        std::make_unique<MailAddresseeDialog>(mainWindow_->parts(), liveSettings(), mainWindow_.get());
    mailFormDialog_ = std::make_unique<MailFormDialog>(prompter_, mainWindow_.get());
    mailAddresseeDialog_->setMailForm(*mailFormDialog_);
    memberListWindow_ = std::make_unique<MemberListWindow>(mainWindow_.get());
    roomMessageDialog_ = std::make_unique<RoomMessageDialog>(prompter_, mainWindow_.get());
    composer_ = std::make_unique<Composer>(mainWindow_->parts(), liveSettings(), *mailAddresseeDialog_,
                                           *memberListWindow_, *roomMessageDialog_);
    callConfirmDialog_ = std::make_unique<CallConfirmDialog>(mainWindow_.get());
    callProgressDialog_ = std::make_unique<CallProgressDialog>(mainWindow_->parts(), mainWindow_.get());
    pendingUploadDialog_ = std::make_unique<PendingUploadDialog>(mainWindow_.get());
    boardCall_ = std::make_unique<BoardCall>(
        mainWindow_->parts(),
        [loader = &mainWindow_->logLoader()](const std::string& path) {
            const LogLoader::Reading reading = loader->readFile(path, LoadMode::CallCapture);
            return CaptureFiling{reading.complete, reading.filed};
        },
        liveSettings(), *callConfirmDialog_, *callProgressDialog_, *pendingUploadDialog_);
    connectCommands();

    callTimer_ = std::make_unique<QTimer>();
    callTimer_->setInterval(minute);
    QObject::connect(callTimer_.get(), &QTimer::timeout, mainWindow_.get(), [this] { callWhenDue(); });
    callTimer_->start();
}

Program::~Program() = default;

bool Program::idle() const {
    return QApplication::activeModalWidget() == nullptr && !composing_ && !boardCall_->running();
}

void Program::callWhenDue() {
    // Read at every tick, so that a changed setting counts from the next minute on.
    const SettingsFile settings(mainWindow_->parts().state.settingsPath());
    const int minutes = settings.number(SettingKey::AutoCallMinutes, Reader::CallTimer);
    if (minutes <= 0) {
        minutesWaited_ = 0;
        return;
    }
    if (minutesWaited_ < minutes) ++minutesWaited_;
    // A busy program keeps the call due: it runs at the first idle tick.
    if (minutesWaited_ < minutes || !idle()) return;
    boardCall_->callBoardAutomatically();
    // The ticks during the call count for nothing: the next one is a whole interval away.
    minutesWaited_ = 0;
}

void Program::compose(void (Composer::*command)()) {
    const bool outer = !composing_;
    composing_ = true;
    (composer_.get()->*command)();
    if (outer) composing_ = false;
}

void Program::connectCommands() {
    const MainWindowCommands& window = mainWindow_->commands();
    // Where the main menu, the tree's popup and the toolbar each have an item for one command,
    // every one of them runs that very command.
    SettingsDialog* settings = settingsDialog_.get();
    for (QAction* item : {window.settingsItem, window.settingsPopupItem})
        QObject::connect(item, &QAction::triggered, settings, &SettingsDialog::openSettings);
    QObject::connect(window.settingsButton, &QToolButton::clicked, settings, &SettingsDialog::openSettings);

    // The composing commands wait for the editor with the window usable: they mark the program
    // busy, so that no automatic call starts meanwhile.
    Composer* composer = composer_.get();
    const auto writeReply = [this] { compose(&Composer::writeReply); };
    const auto writeRoomMessage = [this] { compose(&Composer::writeRoomMessage); };
    const auto writeMail = [this] { compose(&Composer::writeMail); };
    QObject::connect(window.replyPopupItem, &QAction::triggered, composer, writeReply);
    mainWindow_->browser().reply = writeReply;
    for (QAction* item : {window.writeRoomItem, window.writeRoomPopupItem})
        QObject::connect(item, &QAction::triggered, composer, writeRoomMessage);
    QObject::connect(window.writeRoomButton, &QToolButton::clicked, composer, writeRoomMessage);
    for (QAction* item : {window.writeMailItem, window.writeMailPopupItem})
        QObject::connect(item, &QAction::triggered, composer, writeMail);
    QObject::connect(window.writeMailButton, &QToolButton::clicked, composer, writeMail);
    QObject::connect(window.membersItem, &QAction::triggered, composer, &Composer::showMembers);
    QObject::connect(window.membersButton, &QToolButton::clicked, composer, &Composer::showMembers);
    // The popup's item of the upload file's editing runs it too.
    for (QAction* item : {window.editUploadItem, window.editUploadPopupItem})
        QObject::connect(item, &QAction::triggered, composer, &Composer::editUploadFile);
    QObject::connect(window.editUploadButton, &QToolButton::clicked, composer, &Composer::editUploadFile);

    BoardCall* call = boardCall_.get();
    QObject::connect(window.callBoardItem, &QAction::triggered, mainWindow_.get(), [call] { call->callBoard(); });
}

}  // namespace mirview
