#pragma once
// "最新未読の読み出し(&N)": calls the board through the TNC (on the serial line or through an
// AGW server), lists and reads the new messages, hangs up, keeps the capture of the call in
// Calls/ and files it into the tree; when nothing or not everything could be filed, the user is
// told where the capture is. The same call also runs by itself from the window's timer, with no
// question and no box. The call ends through the worker's report: a cancel closes the progress
// window at once while the TNC is hung up behind it, and no second call starts before the port
// is free.

#include <QString>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

#include "core/board/CaptureFile.h"
#include "core/board/SerialLine.h"
#include "core/text/TextFile.h"
#include "ui/board/CallWorker.h"

namespace mirview {

struct MainWindowParts;
struct Settings;
class CallProgressDialog;
class CallConfirmDialog;
class PendingUploadDialog;

// What the filing of a call's capture made of it.
struct CaptureFiling {
    bool complete = true;  // everything of it was filed
    int filed = 0;         // articles filed
};

class BoardCall {
public:
    // Files a capture at the path given into the tree, as any reading of a call's capture.
    using FileCapture = std::function<CaptureFiling(const std::string& path)>;

    BoardCall(MainWindowParts& parts, FileCapture fileCallCapture, Settings& live, CallConfirmDialog& confirmDialog,
              CallProgressDialog& progressDialog, PendingUploadDialog& uploadDialog);
    ~BoardCall();

    // Asks, then starts the call in the progress window; returns when the window has closed.
    // The capture is filed once the worker has ended (running() is false from then on). Does
    // nothing while a call runs.
    void callBoard();
    // The call without the user: no confirmation, the upload file sent only when the setting
    // AutoUpload says so, no progress window (the status bar shows the call), and a failure
    // shown in the status bar instead of a box. Returns at once; the window stays usable. Does
    // nothing while a call runs.
    void callBoardAutomatically();
    bool running() const { return running_; }

private:
    void call(bool automatic);
    // Makes the call's link: the serial line's port opened, or an AGW server's. False (with the
    // user told) when the port cannot be opened.
    bool makeLink(const CallSettings& call);
    // The worker's end: closes the capture and the port, keeps the capture and files it.
    void finishCall();
    // Takes the blocks the board answered out of the upload file, into Sent.TXT.
    void moveSentBlocksOut(const CallOutcome& outcome);
    // Keeps the capture in Calls/ and files it; tells where it is when not all was filed.
    void keepAndFileCapture();
    void endCall();
    // The status text at the end: "待機中", or what an automatic call had to say.
    QString idleText() const;
    // Lists the call's settings in the confirmation's memo.
    void listSettings();
    // A message about the call: a box, or the status bar for an automatic call.
    void tell(const QString& text);

    MainWindowParts& parts_;
    // Files the capture of the call into the tree, as any reading of a capture.
    FileCapture fileCallCapture_;
    // The live settings the program keeps; the call refreshes its commands and the work
    // directory in them from the settings file before it uses them.
    Settings& live_;
    CallConfirmDialog& confirmDialog_;
    CallProgressDialog& progressDialog_;
    PendingUploadDialog& uploadDialog_;
    // The serial line holds the port of a call for the whole run; the link is the call's way to
    // the board over it or over TCP.
    SerialLine line_;
    std::unique_ptr<BoardLink> link_;
    CaptureFile capture_;
    CallSettings call_;
    std::time_t callStarted_ = 0;
    CallWorker worker_;
    bool running_ = false;
    bool automatic_ = false;
    // What an automatic call had to say; it stays in the status bar when the call is over.
    QString automaticMessage_;
};

}  // namespace mirview
