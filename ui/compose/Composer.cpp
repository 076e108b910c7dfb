/*
 * Each command here gathers its input from the main window's state, lets the user write, and puts
 * the result in front of the upload file. Replies and room messages share one path: a work file is
 * edited in the external editor, confirmed, read back, turned into a command block and deleted
 * once the block is stored. Mail leaves the writing to its dialogs, and the member list is only
 * shown. The outline, the members and the settings path come from `parts_.state`, while `live_`
 * supplies the editor, work directory, quote mark and signature. `editAndConfirm` must return true
 * before `writeBlockFromWorkFile` may run.
 */
#include "ui/compose/Composer.h"

#include <QMainWindow>
#include <QPlainTextEdit>

#include "core/compose/Reply.h"
#include "core/compose/RoomEntry.h"
#include "core/compose/UploadFile.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "ui/common/MainWindowParts.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"
#include "ui/compose/EditorRun.h"
#include "ui/compose/MailAddresseeDialog.h"
#include "ui/compose/MemberListWindow.h"
#include "ui/compose/RoomMessageDialog.h"

namespace mirview {

namespace {

const QString kReplyCaption = QStringLiteral("MView1.00");
const QString kRoomMessageCaption = QStringLiteral("ミルカログビュワー");

QString errorText(const FileError& error) { return QString::fromUtf8(error.what()); }

QString keptInWorkFileMessage(const std::string& workFile) {
    return QStringLiteral("本文は作業ファイル %1 に残っています。").arg(fromPath(workFile));
}

}  // namespace

// Only references are stored, so a setting changed later counts from the next command on, and
// everything passed in must outlive the composer.
Composer::Composer(MainWindowParts& parts, const Settings& live, MailAddresseeDialog& addressees,
                   MemberListWindow& members, RoomMessageDialog& roomMessage, QObject* parent)
    : QObject(parent),
      parts_(parts),
      live_(live),
      addresseeDialog_(addressees),
      memberListWindow_(members),
      roomMessageDialog_(roomMessage) {}

void Composer::writeReply() {
    const NodeId chosen = parts_.selectedNode();
    // `kNoNode` is tested first because `node(chosen)` needs a real node. Nodes at level 1 or
    // above are headings with no article to quote.
    if (chosen == kNoNode || parts_.state.outline.node(chosen).level <= 1) return;
    if (parts_.viewer) parts_.viewer->clear();

    // The quote is written from the stored bytes, so an article with bytes that are not valid
    // Shift-JIS is quoted exactly as it came.
    const ArticleText article = parts_.state.nodeText(chosen);
    if (!article.ok()) {
        // Its file changed or vanished: no reply quotes other text.
        parts_.prompter.reportError(parts_.window, QString::fromUtf8(article.error()));
        return;
    }
    const std::string workFile = workFilePath(live_.tmpDir);
    try {
        // The quote must be in the work file before the editor opens it. When this write fails the
        // editor is not started.
        writeLinesAtomic(workFile, quoteLines(article.lines(), live_.inyou));
    } catch (const FileError& error) {
        parts_.prompter.reportError(parts_.window, errorText(error));
        return;
    }
    // On false there is nothing left to tidy up: `editAndConfirm` has already removed the work
    // file.
    if (!editAndConfirm(workFile, kReplyCaption)) return;
    // Target and title come from the label of the node chosen at the start, not from a new look at
    // the selection, so the heading belongs to the article that was quoted.
    const ReplyHeading heading =
        replyHeadingFromLabel(Bytes(parts_.state.outline.node(chosen).text), parts_.state.userCall);
    writeBlockFromWorkFile(workFile, kReplyCaption, heading.target, heading.title);
}

void Composer::writeRoomMessage() {
    if (parts_.viewer) parts_.viewer->clear();
    roomMessageDialog_.startWith(chosenRoom(), roomChoices());
    if (parts_.prompter.runDialog(roomMessageDialog_) != QDialog::Accepted) return;

    // Unlike `writeReply`, nothing is put into the work file first, so the editor begins with
    // whatever that path already holds, if anything.
    const std::string workFile = workFilePath(live_.tmpDir);
    if (!editAndConfirm(workFile, kRoomMessageCaption)) return;
    // The dialog is a long-lived member, so room and title can still be read from it after the
    // editor has ended.
    writeBlockFromWorkFile(workFile, kRoomMessageCaption, roomMessageDialog_.roomName(), roomMessageDialog_.title());
}

// Gives the room dialog its starting room. A room node is read by its own entry text, an article
// by its label, and every case without a room yields empty bytes.
Bytes Composer::chosenRoom() const {
    const ArticleOutline& outline = parts_.state.outline;
    const NodeId chosen = parts_.selectedNode();
    if (chosen == kNoNode) return Bytes();
    const OutlineNode& node = outline.node(chosen);
    // The mail node stands first, and its articles are to the user, not to a room.
    const NodeId mailNode = outline.topLevel().empty() ? kNoNode : outline.topLevel().front();
    // An entry from which no room name can be read falls back to empty as well, just like the mail
    // node.
    if (node.level <= 1) return chosen == mailNode ? Bytes() : roomNameOfEntry(node.text).value_or(Bytes());
    // Only the direct parent is compared, so this catches articles that hang immediately under the
    // mail node.
    if (node.parent == mailNode) return Bytes();
    // An article's label starts with the room token as the board printed it.
    return replyHeadingFromLabel(Bytes(node.text), Bytes()).target;
}

Lines Composer::roomChoices() const {
    // The list is read again at each call, and whichever source is used passes through
    // `roomNamesOfList`.
    return roomNamesOfList(readListFile(parts_.state.roomListPath()).value_or(parts_.state.roomNames()));
}

// On true the work file still exists and the caller has to consume it; on false it is gone. The
// `&&` keeps the question from being asked when the editor could not run.
bool Composer::editAndConfirm(const std::string& workFile, const QString& caption) {
    if (runEditorAndWait(parts_.prompter, parts_.window, live_.editorPath, workFile) &&
        confirmUploadWrite(parts_.prompter, parts_.window, caption))
        return true;
    removeNoCase(workFile);
    return false;
}

void Composer::writeBlockFromWorkFile(const std::string& workFile, const QString& caption, const Bytes& target,
                                      const Bytes& title) {
    Lines body;
    try {
        // A failed read ends here with the work file left in place, since the removal stands at
        // the very end.
        body = readLinesOrThrow(resolveNoCase(workFile));
    } catch (const FileError& error) {
        parts_.prompter.reportError(parts_.window, errorText(error));
        return;
    }
    // A text the user would rather not send as it stands stays in the work file, untouched.
    if (!confirmTextWithEndMark(parts_.prompter, parts_.window, caption, body)) {
        parts_.prompter.tell(parts_.window, caption, keptInWorkFileMessage(workFile));
        return;
    }
    try {
        // `body` goes in as read. After an OK to the question above, that includes the line of "."
        // alone.
        prependToUploadFile(parts_.state.settingsPath(), buildCommandBlock(target, title, body, live_.sign));
    } catch (const FileError& error) {
        parts_.prompter.reportError(parts_.window,
                                    errorText(error) + QStringLiteral("\n") + keptInWorkFileMessage(workFile));
        return;
    }
    // Reached only when the upload file took the block. Removing the work file any earlier could
    // lose the sole copy of the text.
    removeNoCase(workFile);
}

void Composer::writeMail() {
    const SettingsFile settings(parts_.state.settingsPath());
    // The callsign is read from the settings file at each opening rather than from `live_`.
    // `prepare` must run before the dialog is shown, because it clears the recipients of the
    // previous mail.
    addresseeDialog_.prepare(settings.text(SettingKey::CallSign, Reader::MailCommand), parts_.state.members);
    // The result is not needed: the dialog has stored the mail itself by the time it closes.
    parts_.prompter.runDialog(addresseeDialog_);
}

void Composer::showMembers() {
    // The list is filled anew on each call, also when the window is already open. Raising and
    // activating then bring that open window to the front.
    memberListWindow_.fill(parts_.state.members);
    memberListWindow_.show();
    memberListWindow_.raise();
    memberListWindow_.activateWindow();
}

void Composer::editUploadFile() {
    // Like the start of any program from a menu: a wrong editor path shows nothing.
    startEditorDetached(live_.editorPath, uploadFilePath(parts_.state.settingsPath()));
}

}  // namespace mirview
