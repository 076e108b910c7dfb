#pragma once
// "最新未読の読み出し(&N)": calls the board through the TNC, lists and reads the new messages,
// hangs up and files the capture of the call into the tree, then deletes it; a capture of which
// anything could not be filed is kept, and the user is told where. The same call also runs by
// itself from the window's timer, with no question and no box.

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

    // Returns when the call is over and its capture filed. Does nothing while a call runs.
    void callBoard();
    // The call without the user: no confirmation, the upload file sent only when the setting
    // AutoUpload says so, no progress window (the status bar shows the call), and a failure
    // shown in the status bar instead of a box. The window stays usable while it runs; returns
    // when the call is over and its capture filed. Does nothing while a call runs.
    void callBoardAutomatically();
    bool running() const { return running_; }

private:
    void call(bool automatic);
    // Runs the worker until it ends: in the progress window, or without one for an automatic
    // call (or until the program quits).
    void runWorker(const CallSettings& call);
    // Lists the call's settings in the confirmation's memo.
    void listSettings();
    // A message about the call: a box, or the status bar for an automatic call.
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
    bool running_ = false;
    bool automatic_ = false;
    // What an automatic call had to say; it stays in the status bar when the call is over.
    QString automaticMessage_;
};

}  // namespace mirview
