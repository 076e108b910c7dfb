#include "ui/board/BoardCall.h"

#include <QDialog>
#include <QEventLoop>
#include <QMainWindow>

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

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

BoardCall::BoardCall(MainWindowParts& parts, std::function<bool()> fileCallCapture, Settings& live,
                     CallConfirmDialog& confirmDialog, CallProgressDialog& progressDialog,
                     PendingUploadDialog& uploadDialog)
    : parts_(parts),
      fileCallCapture_(std::move(fileCallCapture)),
      live_(live),
      confirmDialog_(confirmDialog),
      progressDialog_(progressDialog),
      uploadDialog_(uploadDialog),
      worker_(progressDialog) {}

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
    confirmDialog_.showSettings({
        QStringLiteral("*** Status"),
        QStringLiteral("COMMポート\t: ") + toQt(portName_),
        QStringLiteral("通信速度\t: ") + QString::number(portBaud_) + QStringLiteral("bps"),
        QStringLiteral("コネクト先RBBS\t: ") + toQt(fields.boardCall),
        QStringLiteral("*** Command"),
        QStringLiteral("未読一覧\t: ") + toQt(fields.listNew),
        QStringLiteral("未読読み込み\t: ") + toQt(fields.readNew),
        QStringLiteral("終了\t\t: ") + toQt(fields.quit),
        QStringLiteral("入力待ちﾌﾟﾛﾝﾌﾟﾄ\t: ") + toQt(fields.prompt),
    });
}

void BoardCall::callBoard() { call(false); }

void BoardCall::callBoardAutomatically() { call(true); }

void BoardCall::runWorker(const CallSettings& call) {
    const int callId = progressDialog_.beginCall();
    if (!automatic_) {
        worker_.start(line_, call, callId);
        const int result = parts_.prompter.runDialog(progressDialog_);
        // Only the worker's own end closes the window with OK; anything else stops the call.
        if (result != QDialog::Accepted || !progressDialog_.ended()) worker_.stop();
        return;
    }
    QEventLoop loop;
    QObject::connect(&progressDialog_, &CallProgressDialog::callFinished, &loop, &QEventLoop::quit);
    worker_.start(line_, call, callId);
    // The loop also ends when the program quits; the call then stops and what came in is filed.
    if (!progressDialog_.ended()) loop.exec();
    if (!progressDialog_.ended()) worker_.stop();
}

void BoardCall::call(bool automatic) {
    // The window stays usable during an automatic call, so the menu can ask for a second one.
    if (running_) return;
    running_ = true;
    automatic_ = automatic;
    automaticMessage_.clear();
    struct EndOfCall {
        bool& running;
        ~EndOfCall() { running = false; }
    } endOfCall{running_};
    // The status text at the end: "待機中", or what an automatic call had to say.
    auto idleText = [this] { return automaticMessage_.isEmpty() ? QStringLiteral("待機中") : automaticMessage_; };

    const SettingsFile settings(parts_.state.settingsPath());
    parts_.setStateText(QStringLiteral("未読読み出し"));

    const Settings read = settings.read(Reader::BoardCall);
    portBaud_ = read.call.baud;
    portName_ = read.call.portName;
    // The live commands and work directory are refreshed from the file before they are used.
    live_.call = read.call;
    live_.tmpDir = read.tmpDir;

    listSettings();
    if (!automatic && parts_.prompter.runDialog(confirmDialog_) != QDialog::Accepted) {
        parts_.setStateText(QStringLiteral("待機中"));
        return;
    }

    CallSettings call = callSettingsFor(live_, false);
    // A blank prompt could never be matched and a blank callsign connects nowhere: the call
    // would only hang until cancelled.
    if (std::optional<std::string> missing = checkCallSettings(call)) {
        tell(fromUtf8(*missing));
        parts_.setStateText(idleText());
        return;
    }

    if (!openCallPort(line_, portName_, static_cast<std::uint32_t>(portBaud_))) {
        tell(QStringLiteral("ポートがオープンできません"));
        parts_.setStateText(idleText());
        return;
    }

    const std::string upload = uploadFilePath(parts_.state.settingsPath());
    if (existsNoCase(upload) &&
        (automatic ? read.autoUpload : parts_.prompter.runDialog(uploadDialog_) == QDialog::Accepted))
        call.uploadFile = resolveNoCase(upload);

    runWorker(call);
    worker_.wait();
    const CallOutcome outcome = worker_.outcome();

    QString closeError;
    try {
        line_.closeCapture();
    } catch (const FileError& e) {
        closeError = fromUtf8(e.what());
    }
    line_.closePort();
    if (!closeError.isEmpty()) {
        if (automatic)
            tell(closeError);
        else
            parts_.prompter.reportError(parts_.window, closeError);
        parts_.setStateText(idleText());
        return;
    }
    if (outcome.end == CallEnd::Failed && !outcome.message.empty()) tell(fromUtf8(outcome.message));

    // A call that ended before the connected notice has left no capture: nothing to file. A
    // capture of which anything was not filed is kept, so that nothing of it is lost.
    if (captureFileAt(call.capturePath)) {
        if (fileCallCapture_()) {
            removeNoCase(call.capturePath);
        } else {
            tell(QStringLiteral("読み込めなかった記事があるので、このコールのキャプチャを消さずに残しました: ") +
                 fromPath(resolveNoCase(call.capturePath)));
        }
    }
    parts_.setStateText(idleText());
}

}  // namespace mirview
