#pragma once
// "最新未読の読み出し(&N)": calls the board through the TNC, lists and reads the new messages,
// hangs up and files the capture of the call into the tree, then deletes it.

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
    BoardCall(MainWindowParts& parts, std::function<void()> fileCallCapture, Settings& live,
              CallConfirmDialog& OKBottomDlg, CallProgressDialog& InfoTerm, PendingUploadDialog& OKBottomDlg1);
    ~BoardCall();

    // Returns when the call is over and its capture filed.
    void callBoard();

    Bytes PortName;
    std::int32_t PortBaud = 0;

private:
    void fillParm();
    void tell(const QString& text);

    MainWindowParts& parts_;
    // Files the capture of the call into the tree, as any reading of a capture.
    std::function<void()> fileCallCapture_;
    // The live settings the program keeps; the call refreshes its commands and the work
    // directory in them from the settings file before it uses them.
    Settings& live_;
    CallConfirmDialog& OKBottomDlg_;
    CallProgressDialog& InfoTerm_;
    PendingUploadDialog& OKBottomDlg1_;
    // The line holds the port of a call and its capture for the whole run.
    SerialLine line_;
    CallWorker worker_;
};

}  // namespace mirview
