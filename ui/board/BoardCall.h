#pragma once
// "最新未読の読み出し(&N)": calls the board through the TNC, lists and reads the new messages,
// hangs up and files the capture of the call into the tree, then deletes it; a capture of which
// anything could not be filed is kept, and the user is told where.

#include <QString>
#include <cstdint>
#include <functional>

#include "core/board/SerialLine.h"
#include "core/text/TextFile.h"
#include "ui/board/CallWorker.h"

namespace mirview {

struct MainWindowParts;
struct Settings;
class CallProgressDialog;
class CallConfirmDialog;
class PendingUploadDialog;

class BoardCall {
public:
    BoardCall(MainWindowParts& parts, std::function<bool()> fileCallCapture, Settings& live,
              CallConfirmDialog& confirmDialog, CallProgressDialog& progressDialog, PendingUploadDialog& uploadDialog);
    ~BoardCall();

    // Returns when the call is over and its capture filed.
    void callBoard();

private:
    // Lists the call's settings in the confirmation's memo.
    void listSettings();
    void tell(const QString& text);

    MainWindowParts& parts_;
    // Files the capture of the call into the tree, as any reading of a capture; false when not
    // everything of it was filed.
    std::function<bool()> fileCallCapture_;
    // The live settings the program keeps; the call refreshes its commands and the work
    // directory in them from the settings file before it uses them.
    Settings& live_;
    CallConfirmDialog& confirmDialog_;
    CallProgressDialog& progressDialog_;
    PendingUploadDialog& uploadDialog_;
    // The port of the call as the settings file gave them at its start.
    Bytes portName_;
    std::int32_t portBaud_ = 0;
    // The line holds the port of a call and its capture for the whole run.
    SerialLine line_;
    CallWorker worker_;
};

}  // namespace mirview
