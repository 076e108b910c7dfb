#include "ui/board/BoardCall.h"

#include <QDialog>
#include <QMainWindow>

#include "core/capture/KeptCalls.h"
#include "core/compose/SentFile.h"
#include "core/compose/UploadFile.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "ui/board/CallConfirmDialog.h"
#include "ui/board/CallProgressDialog.h"
#include "ui/board/PendingUploadDialog.h"
#include "ui/common/MainWindowParts.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"

namespace mirview {

namespace {

// Whether the upload file holds a write block to send; one that cannot be read is asked about,
// so that the call reports what is wrong with it.
bool holdsUnsentBlocks(const std::string& upload) {
    try {
        return uploadFileHoldsBlocks(upload);
    } catch (const FileError&) {
        return existsNoCase(upload);
    }
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

BoardCall::BoardCall(MainWindowParts& parts, FileCapture fileCallCapture, Settings& live,
                     CallConfirmDialog& confirmDialog, CallProgressDialog& progressDialog,
                     PendingUploadDialog& uploadDialog)
    : parts_(parts),
      fileCallCapture_(std::move(fileCallCapture)),
      live_(live),
      confirmDialog_(confirmDialog),
      progressDialog_(progressDialog),
      uploadDialog_(uploadDialog),
      worker_(progressDialog) {
    // Queued, so that the filing runs after the progress window's own loop has returned.
    QObject::connect(
        &progressDialog_, &CallProgressDialog::callFinished, &progressDialog_, [this] { finishCall(); },
        Qt::QueuedConnection);
}

BoardCall::~BoardCall() = default;

void BoardCall::tell(const QString& text) {
    if (automatic_) {
        // No box waits for a user who may not be there; the last word stays in the status bar.
        automaticMessage_ = QStringLiteral("自動読み出し: ") + text;
        parts_.setStateText(automaticMessage_);
        return;
    }
    parts_.prompter.tell(parts_.window, QStringLiteral("ミルカログビュワー"), text);
}

void BoardCall::listSettings() {
    const CallSettings& fields = live_.call;
    QStringList lines = {QStringLiteral("*** Status")};
    if (usesAgwServer(fields)) {
        lines << QStringLiteral("AGWサーバー\t: ") + toQt(fields.agwHost) + u':' + QString::number(fields.agwPort) +
                     QStringLiteral(" (無線ポート %1)").arg(fields.agwRadioPort);
    } else {
        lines << QStringLiteral("COMMポート\t: ") + toQt(fields.portName)
              << QStringLiteral("通信速度\t: ") + QString::number(fields.baud) + QStringLiteral("bps");
    }
    if (!fields.via.empty()) lines << QStringLiteral("デジピーター\t: ") + toQt(fields.via);
    lines << QStringLiteral("コネクト先RBBS\t: ") + toQt(fields.boardCall) << QStringLiteral("*** Command")
          << QStringLiteral("未読一覧\t: ") + toQt(fields.listNew)
          << QStringLiteral("未読読み込み\t: ") + toQt(fields.readNew)
          << QStringLiteral("終了\t\t: ") + toQt(fields.quit)
          << QStringLiteral("入力待ちﾌﾟﾛﾝﾌﾟﾄ\t: ") + toQt(fields.prompt);
    confirmDialog_.showSettings(lines);
}

void BoardCall::callBoard() { call(false); }

void BoardCall::callBoardAutomatically() { call(true); }

bool BoardCall::makeLink(const CallSettings& call) {
    link_.reset();
    try {
        link_ = openBoardLink(call, line_);
    } catch (const LinkUnavailable& e) {
        tell(fromUtf8(e.what()));
        return false;
    }
    return true;
}

void BoardCall::call(bool automatic) {
    // The window stays usable during an automatic call, so the menu can ask for a second one.
    if (running_) return;
    automatic_ = automatic;
    automaticMessage_.clear();

    const SettingsFile settings(parts_.state.settingsPath());
    parts_.setStateText(QStringLiteral("未読読み出し"));

    const Settings read = settings.read(Reader::BoardCall);
    // The live commands and work directory are refreshed from the file before they are used.
    live_.call = read.call;
    live_.tmpDir = read.tmpDir;
    live_.callSign = read.callSign;

    listSettings();
    if (!automatic && parts_.prompter.runDialog(confirmDialog_) != QDialog::Accepted) {
        parts_.setStateText(QStringLiteral("待機中"));
        return;
    }

    call_ = callSettingsFor(live_, false);
    // A blank prompt could never be matched and a blank callsign connects nowhere: the call
    // would only hang until cancelled.
    if (std::optional<std::string> missing = checkCallSettings(call_)) {
        tell(fromUtf8(*missing));
        parts_.setStateText(idleText());
        return;
    }
    if (!makeLink(call_)) {
        parts_.setStateText(idleText());
        return;
    }

    const std::string upload = uploadFilePath(parts_.state.settingsPath());
    if (holdsUnsentBlocks(upload) &&
        (automatic ? read.autoUpload : parts_.prompter.runDialog(uploadDialog_) == QDialog::Accepted))
        call_.uploadFile = resolveNoCase(upload);

    running_ = true;
    callStarted_ = std::time(nullptr);
    const int callId = progressDialog_.beginCall();
    worker_.start(*link_, capture_, call_, callId);
    if (automatic_) return;
    parts_.prompter.runDialog(progressDialog_);
    // Only the worker's own end closes the window with OK; anything else stops the call, which
    // then hangs up behind the closed window.
    if (running_ && !progressDialog_.ended()) {
        worker_.stop();
        parts_.setStateText(QString::fromUtf8(kCallHangingUp));
    }
}

QString BoardCall::idleText() const {
    return automaticMessage_.isEmpty() ? QStringLiteral("待機中") : automaticMessage_;
}

void BoardCall::finishCall() {
    if (!running_) return;
    worker_.wait();
    const CallOutcome outcome = worker_.outcome();

    QString closeError;
    try {
        capture_.close();
    } catch (const FileError& e) {
        closeError = fromUtf8(e.what());
    }
    link_.reset();
    line_.closePort();
    if (!closeError.isEmpty()) {
        if (automatic_)
            tell(closeError);
        else
            parts_.prompter.reportError(parts_.window, closeError);
        endCall();
        return;
    }
    if (!outcome.message.empty() && outcome.end != CallEnd::Completed && outcome.end != CallEnd::Cancelled)
        tell(fromUtf8(outcome.message));
    moveSentBlocksOut(outcome);
    keepAndFileCapture();
    endCall();
}

void BoardCall::moveSentBlocksOut(const CallOutcome& outcome) {
    // Only blocks the board has answered count as sent; the rest go with the next call.
    if (!outcome.uploadDelivered || call_.uploadFile.empty()) return;
    try {
        moveSentBlocks(call_.uploadFile, outcome.uploadSent);
    } catch (const FileError& e) {
        tell(QStringLiteral("送信したアーティクルを Sent.TXT に移せませんでした。次のコールでもう一度送ります: ") +
             fromUtf8(e.what()));
    }
}

void BoardCall::keepAndFileCapture() {
    // A call that ended before the connected notice has left no capture: nothing to file.
    if (!captureFileAt(call_.capturePath)) return;
    std::string kept = resolveNoCase(call_.capturePath);
    try {
        kept = keepCallCapture(call_.capturePath, parts_.state.programDir, callStarted_);
    } catch (const FileError& e) {
        // It stays in the work directory, where the next call appends to it and files it again.
        tell(fromUtf8(e.what()));
    }
    const CaptureFiling filing = fileCallCapture_(kept);
    if (filing.filed == 0) {
        tell(QStringLiteral("新しい記事はありませんでした。受信した内容は次のファイルに残してあります: ") +
             fromPath(kept));
    } else if (!filing.complete) {
        tell(QStringLiteral("読み込めなかった記事があります。このコールのキャプチャは次のファイルに残してあります: ") +
             fromPath(kept));
    }
}

void BoardCall::endCall() {
    running_ = false;
    parts_.setStateText(idleText());
}

}  // namespace mirview
