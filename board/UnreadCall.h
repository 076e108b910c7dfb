#pragma once
// "最新未読の読み出し(&N)": calls the board through the TNC, lists and reads the new messages,
// hangs up and files the capture of the call into the tree, then deletes it.

#include <QString>
#include <cstdint>

#include "board/CallWorker.h"
#include "board/SerialLine.h"
#include "settings/TextFile.h"

namespace mirview {

struct MainParts;
class LiveSettings;
class LogLoader;
class TInfoTerm;
class TOKBottomDlg;
class TOKBottomDlg1;

class UnreadCall {
public:
    UnreadCall(MainParts& parts, LogLoader& logLoader, LiveSettings& live, TOKBottomDlg& OKBottomDlg, TInfoTerm& InfoTerm,
               TOKBottomDlg1& OKBottomDlg1);
    ~UnreadCall();

    // Returns when the call is over and its capture filed.
    void K5Click();

    Bytes PortName;
    std::int32_t PortBaud = 0;

private:
    void fillParm();
    void tell(const QString& text);

    MainParts& parts_;
    LogLoader& logLoader_;
    LiveSettings& live_;
    TOKBottomDlg& OKBottomDlg_;
    TInfoTerm& InfoTerm_;
    TOKBottomDlg1& OKBottomDlg1_;
    // The line holds the port of a call and its capture for the whole run.
    SerialLine line_;
    CallWorker worker_;
};

}  // namespace mirview
