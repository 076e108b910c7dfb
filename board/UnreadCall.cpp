/*
 * Runs one call to the board, from the click to the filed log. The settings go from the settings
 * file into the live fields, are shown for confirmation and become a CallSettings; then the port
 * is opened, the worker carries out the call while a modal dialog runs, and the capture is handed
 * to the log loader. The worker and this class share the serial line, so the worker must have
 * ended before the capture and the port are closed.
 */
#include "board/UnreadCall.h"

#include <QDialog>
#include <QMainWindow>
#include <QPlainTextEdit>

#include "app/Prompter.h"
#include "app/QtText.h"
#include "board/TInfoTerm.h"
#include "board/TOKBottomDlg.h"
#include "compose/UploadFile.h"
#include "library/LogLoader.h"
#include "library/MainParts.h"
#include "settings/LiveSettings.h"
#include "settings/ProfileFile.h"
#include "settings/SideFiles.h"

namespace mirview {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

UnreadCall::UnreadCall(MainParts& parts, LogLoader& logLoader, LiveSettings& live, TOKBottomDlg& OKBottomDlg, TInfoTerm& InfoTerm,
                       TOKBottomDlg1& OKBottomDlg1)
    : parts_(parts),
      logLoader_(logLoader),
      live_(live),
      OKBottomDlg_(OKBottomDlg),
      InfoTerm_(InfoTerm),
      OKBottomDlg1_(OKBottomDlg1),
      worker_(InfoTerm) {}

UnreadCall::~UnreadCall() = default;

void UnreadCall::tell(const QString& text) { parts_.prompter.tell(parts_.window, QStringLiteral("ミルカログビュワー"), text); }

// The port name and speed come from the members, the rest from the live fields, so K5Click sets
// both before calling this. The memo is cleared first because the same dialog serves every call.
void UnreadCall::fillParm() {
    const CallFields fields = live_.callFields();
    QPlainTextEdit* Parm = OKBottomDlg_.Parm;
    Parm->clear();
    Parm->appendPlainText(QStringLiteral("*** Status"));
    Parm->appendPlainText(QStringLiteral("COMMポート\t: ") + toQt(PortName));
    Parm->appendPlainText(QStringLiteral("通信速度\t: ") + QString::number(PortBaud) + QStringLiteral("bps"));
    Parm->appendPlainText(QStringLiteral("コネクト先RBBS\t: ") + toQt(fields.rbbsCall));
    Parm->appendPlainText(QStringLiteral("*** Command"));
    Parm->appendPlainText(QStringLiteral("未読一覧\t: ") + toQt(fields.n1));
    Parm->appendPlainText(QStringLiteral("未読読み込み\t: ") + toQt(fields.allRead));
    Parm->appendPlainText(QStringLiteral("終了\t\t: ") + toQt(fields.quit));
    Parm->appendPlainText(QStringLiteral("入力待ちﾌﾟﾛﾝﾌﾟﾄ\t: ") + toQt(fields.waitst));
}

void UnreadCall::K5Click() {
    const ProfileFile settings(parts_.state.settingsPath());
    parts_.setStatus0(QStringLiteral("未読読み出し"));

    const CallConfig config = readCallConfig(settings);
    PortBaud = config.baud;
    PortName = config.portName;
    CallFields read;
    read.rbbsCall = config.boardCall;
    read.allRead = config.readNew;
    read.waitst = config.prompt;
    read.n1 = config.listNew;
    read.quit = config.quit;
    read.tmpDir = config.tmpDir;
    live_.setCallFields(read);

    fillParm();
    if (parts_.prompter.runDialog(OKBottomDlg_) != QDialog::Accepted) {
        parts_.setStatus0(QStringLiteral("待機中"));
        return;
    }

    const CallFields fields = live_.callFields();
    CallSettings call;
    call.boardCall = fields.rbbsCall;
    call.prompt = fields.waitst;
    call.listNew = fields.n1;
    call.readNew = fields.allRead;
    call.quit = fields.quit;
    call.capturePath = pathFromSetting(fields.tmpDir) + kCaptureFileName;
    // A blank prompt could never be matched and a blank callsign connects nowhere: the call
    // would only hang until cancelled.
    if (std::optional<std::string> missing = checkCallSettings(call)) {
        tell(fromUtf8(*missing));
        parts_.setStatus0(QStringLiteral("待機中"));
        return;
    }

    // The port is opened only after the user has confirmed and the settings have passed the check,
    // so a cancelled call never touches it.
    std::unique_ptr<SerialPort> port = openCallPort(PortName, static_cast<std::uint32_t>(PortBaud));
    if (!port) {
        tell(QStringLiteral("ポートがオープンできません"));
        parts_.setStatus0(QStringLiteral("待機中"));
        return;
    }
    line_.attach(std::move(port));

    // The question is asked only when the upload file exists. Without the file, or when the user
    // declines, call.uploadFile is not set.
    const std::string upload = UploadFilePath(parts_.state.settingsPath());
    if (existsNoCase(upload) && parts_.prompter.runDialog(OKBottomDlg1_) == QDialog::Accepted) call.uploadFile = resolveNoCase(upload);

    const int callId = InfoTerm_.beginCall();
    // Started before the dialog is run, because runDialog returns only when the dialog has closed.
    worker_.start(line_, call, callId);
    const int result = parts_.prompter.runDialog(InfoTerm_);
    // Only the worker's own end closes the window with OK; anything else stops the call.
    if (result != QDialog::Accepted || !InfoTerm_.ended()) worker_.stop();
    // Needed after stop() as well: the outcome is read next, and line_ is still in the worker's
    // hands until it ends.
    worker_.wait();
    const CallOutcome outcome = worker_.outcome();

    // An error from closing the capture is kept until the port is closed, so that the message box
    // does not hold the port open.
    QString closeError;
    try {
        CloseCapture(line_);
    } catch (const FileError& e) {
        closeError = fromUtf8(e.what());
    }
    line_.closePort();
    // This return comes before the filing, so the capture is neither read nor deleted and stays on
    // disk.
    if (!closeError.isEmpty()) {
        parts_.prompter.reportError(parts_.window, closeError);
        parts_.setStatus0(QStringLiteral("待機中"));
        return;
    }
    // A failed call goes on from here: what it captured before the failure is still filed.
    if (outcome.end == CallEnd::Failed && !outcome.message.empty()) tell(fromUtf8(outcome.message));

    // A call that ended before the connected notice has left no capture: nothing to file.
    if (existsNoCase(call.capturePath)) {
        logLoader_.ReadLog(LoadMode::CallCapture);
        removeNoCase(call.capturePath);
    }
    parts_.setStatus0(QStringLiteral("待機中"));
}

}  // namespace mirview
