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
    form1_->FormCreate();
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
    // The settings dialog: main menu, tree popup and toolbar run the same command.
    for (const char* item : {"K2", "KS1"}) {
        QObject::connect(form1_->action(QString::fromUtf8(item)), &QAction::triggered, setUp_.get(),
                         &SettingsDialog::openSettings);
    }
    QObject::connect(form1_->toolButton(QStringLiteral("ExplorerButton6")), &QToolButton::clicked, setUp_.get(),
                     &SettingsDialog::openSettings);

    // The composing commands. KE2 of the tree popup names the upload file's editing too.
    Composer* composer = composer_.get();
    const struct {
        const char* item;
        void (Composer::*command)();
    } items[] = {
        {"K3", &Composer::writeReply},      {"K7", &Composer::writeRoomMessage}, {"KR1", &Composer::writeRoomMessage},
        {"KW1", &Composer::writeMail},      {"K8", &Composer::writeMail},        {"K6", &Composer::showMembers},
        {"KO1", &Composer::editUploadFile}, {"KE2", &Composer::editUploadFile},
    };
    for (const auto& entry : items) {
        QObject::connect(form1_->action(QString::fromUtf8(entry.item)), &QAction::triggered, composer, entry.command);
    }
    const struct {
        const char* button;
        void (Composer::*command)();
    } buttons[] = {
        {"ExplorerButton2", &Composer::writeMail},
        {"ExplorerButton3", &Composer::showMembers},
        {"ExplorerButton4", &Composer::editUploadFile},
        {"ExplorerButton5", &Composer::writeRoomMessage},
    };
    for (const auto& entry : buttons) {
        QObject::connect(form1_->toolButton(QString::fromUtf8(entry.button)), &QToolButton::clicked, composer,
                         entry.command);
    }
    form1_->browser().reply = [composer] { composer->writeReply(); };

    BoardCall* call = unreadCall_.get();
    QObject::connect(form1_->action(QStringLiteral("K5")), &QAction::triggered, form1_.get(),
                     [call] { call->callBoard(); });
}

}  // namespace mirview
