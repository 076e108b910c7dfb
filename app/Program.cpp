#include "app/Program.h"

#include <QAction>
#include <QToolButton>

#include "app/Prompter.h"
#include "app/TForm1.h"
#include "board/TInfoTerm.h"
#include "board/TOKBottomDlg.h"
#include "board/UnreadCall.h"
#include "compose/Composer.h"
#include "compose/TBtnBottomDlg.h"
#include "compose/TBtnBottomDlg1.h"
#include "compose/TForm6.h"
#include "compose/TForm7.h"
#include "library/ArticleBrowser.h"
#include "settings/TDirSelDig.h"
#include "settings/TForm9.h"
#include "settings/TSetUp.h"

namespace mirview {

Program::Program(Prompter& prompter) : prompter_(prompter) {
    // The main window first: its creation reads the start-up settings and today's log.
    form1_ = std::make_unique<TForm1>(prompter_);
    form1_->FormCreate();
    // Then, in this order: the directory picker, the setup wizard (which runs now when its flag
    // file is present), the settings dialog, the About box, the mail dialogs and member list,
    // the room-message dialog, and the dialogs of a call.
    dirSelDig_ = std::make_unique<TDirSelDig>(form1_.get());
    form9_ = std::make_unique<TForm9>(form1_->parts(), *dirSelDig_, form1_.get());
    form9_->FormCreate();
    setUp_ = std::make_unique<TSetUp>(form1_->parts(), *dirSelDig_, form1_.get());
    setUp_->FormCreate();
    form1_->createAboutBox();
    btnBottomDlg_ = std::make_unique<TBtnBottomDlg>(form1_->parts(), liveSettings(), form1_.get());
    form6_ = std::make_unique<TForm6>(prompter_, form1_.get());
    btnBottomDlg_->setMailForm(*form6_);
    form7_ = std::make_unique<TForm7>(form1_.get());
    btnBottomDlg1_ = std::make_unique<TBtnBottomDlg1>(prompter_, form1_.get());
    composer_ = std::make_unique<Composer>(form1_->parts(), liveSettings(), *btnBottomDlg_, *form7_, *btnBottomDlg1_);
    okBottomDlg_ = std::make_unique<TOKBottomDlg>(form1_.get());
    infoTerm_ = std::make_unique<TInfoTerm>(form1_->parts(), form1_.get());
    okBottomDlg1_ = std::make_unique<TOKBottomDlg1>(form1_.get());
    unreadCall_ = std::make_unique<UnreadCall>(form1_->parts(), form1_->logLoader(), liveSettings(), *okBottomDlg_, *infoTerm_, *okBottomDlg1_);
    connectCommands();
}

Program::~Program() = default;

LiveSettings& Program::liveSettings() { return *setUp_; }

void Program::connectCommands() {
    // The settings dialog: main menu, tree popup and toolbar run the same command.
    for (const char* item : {"K2", "KS1"}) {
        QObject::connect(form1_->action(QString::fromUtf8(item)), &QAction::triggered, setUp_.get(), &TSetUp::K2Click);
    }
    QObject::connect(form1_->toolButton(QStringLiteral("ExplorerButton6")), &QToolButton::clicked, setUp_.get(), &TSetUp::K2Click);

    // The composing commands. KE2 of the tree popup names the upload file's editing too.
    Composer* composer = composer_.get();
    const struct {
        const char* item;
        void (Composer::*command)();
    } items[] = {
        {"K3", &Composer::K3Click}, {"K7", &Composer::K7Click}, {"KR1", &Composer::K7Click}, {"KW1", &Composer::KW1Click},
        {"K8", &Composer::KW1Click}, {"K6", &Composer::K6Click}, {"KO1", &Composer::KO1Click}, {"KE2", &Composer::KO1Click},
    };
    for (const auto& entry : items) {
        QObject::connect(form1_->action(QString::fromUtf8(entry.item)), &QAction::triggered, composer, entry.command);
    }
    const struct {
        const char* button;
        void (Composer::*command)();
    } buttons[] = {
        {"ExplorerButton2", &Composer::KW1Click},
        {"ExplorerButton3", &Composer::K6Click},
        {"ExplorerButton4", &Composer::KO1Click},
        {"ExplorerButton5", &Composer::K7Click},
    };
    for (const auto& entry : buttons) {
        QObject::connect(form1_->toolButton(QString::fromUtf8(entry.button)), &QToolButton::clicked, composer, entry.command);
    }
    form1_->browser().reply = [composer] { composer->K3Click(); };

    UnreadCall* call = unreadCall_.get();
    QObject::connect(form1_->action(QStringLiteral("K5")), &QAction::triggered, form1_.get(), [call] { call->K5Click(); });
}

}  // namespace mirview
