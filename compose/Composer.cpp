/*
 * Turns what the user writes in an editor into command blocks in the upload file. A reply and a
 * room message take the same path: a work file is edited, the user confirms, and writeFromWorkFile
 * puts the block in front of the upload file. A false result from the editor or the confirmation
 * deletes the work file and leaves the upload file alone. Mail is left to its own dialog.
 */
#include "compose/Composer.h"

#include <QMainWindow>
#include <QPlainTextEdit>

#include "app/Prompter.h"
#include "app/QtText.h"
#include "compose/EditorRun.h"
#include "compose/Reply.h"
#include "compose/TBtnBottomDlg.h"
#include "compose/TBtnBottomDlg1.h"
#include "compose/TForm7.h"
#include "compose/UploadFile.h"
#include "library/MainParts.h"
#include "settings/LiveSettings.h"
#include "settings/ProfileFile.h"

namespace mirview {

namespace {

const QString kReplyCaption = QStringLiteral("MView1.00");
const QString kRoomMessageCaption = QStringLiteral("ミルカログビュワー");

QString errorText(const FileError& error) { return QString::fromUtf8(error.what()); }

}  // namespace

Composer::Composer(MainParts& parts, LiveSettings& live, TBtnBottomDlg& addressees, TForm7& members, TBtnBottomDlg1& roomMessage,
                   QObject* parent)
    : QObject(parent), parts_(parts), live_(live), addressees_(addressees), members_(members), roomMessage_(roomMessage) {}

// Works only on a node at level 2 or deeper. With nothing chosen, or a node at level 0 or 1, it
// returns before the view is cleared.
void Composer::K3Click() {
    const NodeId chosen = parts_.selectedNode();
    if (chosen == kNoNode || parts_.state.outline.node(chosen).level <= 1) return;
    if (parts_.view) parts_.view->clear();

    // The quote is written from the stored bytes, so an article with bytes that are not valid
    // Shift-JIS is quoted exactly as it came.
    const std::string workFile = WorkFilePath(live_.tmpDir());
    try {
        writeLinesAtomic(workFile, QuoteLines(parts_.state.nodeText(chosen), live_.inyou()));
    } catch (const FileError& error) {
        parts_.prompter.reportError(parts_.window, errorText(error));
        return;
    }
    if (!RunEditorAndWait(parts_.prompter, parts_.window, live_.editorPath(), workFile)) {
        removeNoCase(workFile);
        return;
    }
    if (!ConfirmUploadWrite(parts_.prompter, parts_.window, kReplyCaption)) {
        removeNoCase(workFile);
        return;
    }
    // The label supplies both the target and the title. The user's own call sign goes along
    // because a label that begins with it takes its target from another column.
    const ReplyHeading heading = ReplyHeadingFromLabel(Bytes(parts_.state.outline.node(chosen).text), parts_.state.userCall);
    writeFromWorkFile(workFile, heading.target, heading.title);
}

void Composer::K7Click() {
    if (parts_.view) parts_.view->clear();
    // The dialog is reused, so the entries of the last message are cleared first. Its fields are
    // read only after the editing, when the block is written.
    roomMessage_.clearFields();
    if (parts_.prompter.runDialog(roomMessage_) != QDialog::Accepted) return;

    const std::string workFile = WorkFilePath(live_.tmpDir());
    if (!RunEditorAndWait(parts_.prompter, parts_.window, live_.editorPath(), workFile)) {
        removeNoCase(workFile);
        return;
    }
    if (!ConfirmUploadWrite(parts_.prompter, parts_.window, kRoomMessageCaption)) {
        removeNoCase(workFile);
        return;
    }
    writeFromWorkFile(workFile, roomMessage_.roomName(), roomMessage_.title());
}

void Composer::writeFromWorkFile(const std::string& workFile, const Bytes& target, const Bytes& title) {
    Lines body;
    try {
        body = readLinesOrThrow(resolveNoCase(workFile));
    } catch (const FileError& error) {
        parts_.prompter.reportError(parts_.window, errorText(error));
        return;
    }
    try {
        PrependToUploadFile(parts_.state.settingsPath(), BuildCommandBlock(target, title, body, live_.sign()));
    } catch (const FileError& error) {
        // The message names the work file because, once body is gone, that file holds the only
        // copy of the text.
        parts_.prompter.reportError(parts_.window, errorText(error) + QStringLiteral("\n本文は作業ファイル %1 に残っています。").arg(fromPath(workFile)));
        return;
    }
    removeNoCase(workFile);
}

// The call sign is read from the settings file at each use, with "JA1***" as the default. The
// dialog's result is ignored, since nothing here depends on it.
void Composer::KW1Click() {
    const ProfileFile settings(parts_.state.settingsPath());
    addressees_.prepare(settings.readString("Data", "CallSign", "JA1***"), parts_.state.members);
    parts_.prompter.runDialog(addressees_);
}

// The list is filled at each use, so a window that is still open shows the current members too.
// raise and activateWindow bring it forward when it was already visible.
void Composer::K6Click() {
    members_.fill(parts_.state.members);
    members_.show();
    members_.raise();
    members_.activateWindow();
}

void Composer::KO1Click() {
    // Like the start of any program from a menu: a wrong editor path shows nothing.
    StartEditorDetached(live_.editorPath(), UploadFilePath(parts_.state.settingsPath()));
}

}  // namespace mirview
