#pragma once
// The composing commands of the main window: reply, room message, mail, member list and the
// editing of the upload file. Each message becomes board write blocks in front of the upload
// file; nothing here talks to the board.

#include <QObject>
#include <string>

#include "core/text/TextFile.h"

namespace mirview {

struct Settings;
class MailAddresseeDialog;
class RoomMessageDialog;
class MemberListWindow;
struct MainWindowParts;

class Composer : public QObject {
    Q_OBJECT
public:
    // The dialogs are created once at program start and outlive the composer's use of them.
    Composer(MainWindowParts& parts, const Settings& live, MailAddresseeDialog& addressees, MemberListWindow& members,
             RoomMessageDialog& roomMessage, QObject* parent = nullptr);

    // Reply to the chosen article (the popup item, Ctrl+R, a double click on an article).
    void writeReply();
    // A new message to a room.
    void writeRoomMessage();
    // A mail to members.
    void writeMail();
    // The member list window, not modal.
    void showMembers();
    // The upload file in the editor, without waiting.
    void editUploadFile();

private:
    // Runs the editor on the work file and asks whether its text goes to the upload file. The
    // work file is deleted when the editor could not run or the user says no.
    bool editAndConfirm(const std::string& workFile, const QString& caption);
    // Reads the work file back, writes the block and deletes the work file. The work file stays
    // when the upload file could not be written, or when its text holds a line of "." alone and
    // the user would rather not write it.
    void writeBlockFromWorkFile(const std::string& workFile, const QString& caption, const Bytes& target,
                                const Bytes& title);
    // The room of the chosen room node or article; empty for mail and when nothing is chosen.
    Bytes chosenRoom() const;
    // The room names of the room list as the file holds it now (the tree's when it cannot be read).
    Lines roomChoices() const;

    MainWindowParts& parts_;
    // The live settings the program keeps: editor, work directory, signature and quote mark.
    const Settings& live_;
    MailAddresseeDialog& addresseeDialog_;
    MemberListWindow& memberListWindow_;
    RoomMessageDialog& roomMessageDialog_;
};

}  // namespace mirview
