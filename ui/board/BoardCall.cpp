#include "ui/board/BoardCall.h"

#include <QDialog>
#include <QMainWindow>
#include <QPlainTextEdit>

#include "core/compose/UploadFile.h"
#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "ui/board/CallProgressDialog.h"
#include "ui/board/CallQuestionDialogs.h"
#include "ui/common/MainWindowParts.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"

namespace mirview {

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

BoardCall::BoardCall(MainWindowParts& parts, std::function<void()> fileCallCapture, Settings& live,
                     CallConfirmDialog& OKBottomDlg, CallProgressDialog& InfoTerm, PendingUploadDialog& OKBottomDlg1)
    : parts_(parts),
      fileCallCapture_(std::move(fileCallCapture)),
      live_(live),
      OKBottomDlg_(OKBottomDlg),
      InfoTerm_(InfoTerm),
      OKBottomDlg1_(OKBottomDlg1),
      worker_(InfoTerm) {}

BoardCall::~BoardCall() = default;

void BoardCall::tell(const QString& text) {
    parts_.prompter.tell(parts_.window, QStringLiteral("ミルカログビュワー"), text);
}

void BoardCall::fillParm() {
    const CallSettings& fields = live_.call;
    QPlainTextEdit* Parm = OKBottomDlg_.Parm;
    Parm->clear();
    Parm->appendPlainText(QStringLiteral("*** Status"));
    Parm->appendPlainText(QStringLiteral("COMMポート\t: ") + toQt(PortName));
    Parm->appendPlainText(QStringLiteral("通信速度\t: ") + QString::number(PortBaud) + QStringLiteral("bps"));
    Parm->appendPlainText(QStringLiteral("コネクト先RBBS\t: ") + toQt(fields.boardCall));
    Parm->appendPlainText(QStringLiteral("*** Command"));
    Parm->appendPlainText(QStringLiteral("未読一覧\t: ") + toQt(fields.listNew));
    Parm->appendPlainText(QStringLiteral("未読読み込み\t: ") + toQt(fields.readNew));
    Parm->appendPlainText(QStringLiteral("終了\t\t: ") + toQt(fields.quit));
    Parm->appendPlainText(QStringLiteral("入力待ちﾌﾟﾛﾝﾌﾟﾄ\t: ") + toQt(fields.prompt));
}

void BoardCall::callBoard() {
    const SettingsFile settings(parts_.state.settingsPath());
    parts_.setStateText(QStringLiteral("未読読み出し"));

    const Settings read = settings.read(Reader::BoardCall);
    PortBaud = read.call.baud;
    PortName = read.call.portName;
    // The live commands and work directory are refreshed from the file before they are used.
    live_.call = read.call;
    live_.tmpDir = read.tmpDir;

    fillParm();
    if (parts_.prompter.runDialog(OKBottomDlg_) != QDialog::Accepted) {
        parts_.setStateText(QStringLiteral("待機中"));
        return;
    }

    CallSettings call = callSettingsFor(live_, false);
    // A blank prompt could never be matched and a blank callsign connects nowhere: the call
    // would only hang until cancelled.
    if (std::optional<std::string> missing = checkCallSettings(call)) {
        tell(fromUtf8(*missing));
        parts_.setStateText(QStringLiteral("待機中"));
        return;
    }

    std::unique_ptr<SerialPort> port = openCallPort(PortName, static_cast<std::uint32_t>(PortBaud));
    if (!port) {
        tell(QStringLiteral("ポートがオープンできません"));
        parts_.setStateText(QStringLiteral("待機中"));
        return;
    }
    line_.attach(std::move(port));

    const std::string upload = uploadFilePath(parts_.state.settingsPath());
    if (existsNoCase(upload) && parts_.prompter.runDialog(OKBottomDlg1_) == QDialog::Accepted)
        call.uploadFile = resolveNoCase(upload);

    const int callId = InfoTerm_.beginCall();
    worker_.start(line_, call, callId);
    const int result = parts_.prompter.runDialog(InfoTerm_);
    // Only the worker's own end closes the window with OK; anything else stops the call.
    if (result != QDialog::Accepted || !InfoTerm_.ended()) worker_.stop();
    worker_.wait();
    const CallOutcome outcome = worker_.outcome();

    QString closeError;
    try {
        CloseCapture(line_);
    } catch (const FileError& e) {
        closeError = fromUtf8(e.what());
    }
    line_.closePort();
    if (!closeError.isEmpty()) {
        parts_.prompter.reportError(parts_.window, closeError);
        parts_.setStateText(QStringLiteral("待機中"));
        return;
    }
    if (outcome.end == CallEnd::Failed && !outcome.message.empty()) tell(fromUtf8(outcome.message));

    // A call that ended before the connected notice has left no capture: nothing to file.
    if (existsNoCase(call.capturePath)) {
        fileCallCapture_();
        removeNoCase(call.capturePath);
    }
    parts_.setStateText(QStringLiteral("待機中"));
}

}  // namespace mirview
