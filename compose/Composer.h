#pragma once
// The composing commands of the main window: reply, room message, mail, member list and the
// editing of the upload file. Each message becomes board write blocks in front of the upload
// file; nothing here talks to the board.

#include <QObject>
#include <string>

#include "settings/TextFile.h"

namespace mirview {

class LiveSettings;
class TBtnBottomDlg;
class TBtnBottomDlg1;
class TForm7;
struct MainParts;

class Composer : public QObject {
    Q_OBJECT
public:
    // The dialogs are created once at program start and outlive the composer's use of them.
    Composer(MainParts& parts, LiveSettings& live, TBtnBottomDlg& addressees, TForm7& members, TBtnBottomDlg1& roomMessage,
             QObject* parent = nullptr);

    // Reply to the chosen article (the popup item, Ctrl+R, a double click on an article).
    void K3Click();
    // A new message to a room.
    void K7Click();
    // A mail to members.
    void KW1Click();
    // The member list window, not modal.
    void K6Click();
    // The upload file in the editor, without waiting.
    void KO1Click();

private:
    // Reads the work file back, writes the block and deletes the work file. The work file stays
    // when the upload file could not be written.
    void writeFromWorkFile(const std::string& workFile, const Bytes& target, const Bytes& title);

    MainParts& parts_;
    LiveSettings& live_;
    TBtnBottomDlg& addressees_;
    TForm7& members_;
    TBtnBottomDlg1& roomMessage_;
};

}  // namespace mirview
