#include "app/Program.h"

#include "app/Prompter.h"
#include "app/TForm1.h"

namespace mirview {

Program::Program(Prompter& prompter) : prompter_(prompter) {
    // The main window first: its creation reads the start-up settings and today's log.
    form1_ = std::make_unique<TForm1>(prompter_);
    form1_->FormCreate();
    // Then, in this order: the directory picker, the setup wizard (which runs now when its flag
    // file is present), the settings dialog, the About box, the mail dialogs and member list,
    // the room-message dialog, and the dialogs of a call.
    connectCommands();
}

Program::~Program() = default;

void Program::connectCommands() {}

}  // namespace mirview
