#include "core/board/CallScript.h"

#include "core/compose/UploadFile.h"
#include "core/settings/SideFiles.h"

namespace mirview {

// Directory settings are Shift-JIS text; the file system takes UTF-8 names.
std::string CallConfig::capturePath() const { return pathFromSetting(tmpDir) + kCaptureFileName; }

std::string CallConfig::uploadFilePath() const { return uploadFileIn(upDir); }

CallSettings CallConfig::callSettings(bool upload) const {
    CallSettings s;
    s.boardCall = boardCall;
    s.prompt = prompt;
    s.listNew = listNew;
    s.readNew = readNew;
    s.quit = quit;
    s.capturePath = capturePath();
    if (upload) s.uploadFile = uploadFilePath();
    return s;
}

CallConfig readCallConfig(const ProfileFile& ini) {
    CallConfig c;
    c.baud = ini.readInteger("Comm", "BaudRate", 19200);
    c.portName = ini.readString("Comm", "CommPort", "COM1");
    c.boardCall = ini.readString("Comm", "RbbsCall", "QQ0RBS");
    c.readNew = ini.readString("Comm", "AllReadCommand", "RN0");
    c.prompt = ini.readString("Comm", "WaitForString", "SALON>");
    c.listNew = ini.readString("Comm", "NewReadString", "N1");
    c.quit = ini.readString("Comm", "QuitRBBS", "B");
    c.tmpDir = ini.readString("Dir", "TmpDir", settingFromPath(defaultWorkDir()));
    c.upDir = ini.readString("Dir", "UpFile", "");
    return c;
}

void configureCallPort(SerialLine& line, std::uint32_t baud) {
    line.setQueueSizes(2000, 20);
    line.setTimeouts(kCallTimeouts);
    line.setLineParams(baud, 8);
}

bool openCallPort(SerialLine& line, const Bytes& portName, std::uint32_t baud) {
    if (!line.openPort(portName)) return false;
    configureCallPort(line, baud);
    return true;
}

std::optional<std::string> checkCallSettings(const CallSettings& settings) {
    if (settings.boardCall.empty())
        return std::string("コネクト先RBBS (RbbsCall) が設定されていません。設定ダイアログで設定して下さい。");
    if (settings.prompt.empty())
        return std::string("入力待ちﾌﾟﾛﾝﾌﾟﾄ (WaitForString) が設定されていません。設定ダイアログで設定して下さい。");
    return std::nullopt;
}

CallOutcome runCallScript(SerialLine& line, const CallSettings& s, CallSink& sink) {
    CallOutcome outcome;
    if (std::optional<std::string> why = checkCallSettings(s)) {
        outcome = {CallEnd::Failed, *why};
        sink.finished(outcome);
        return outcome;
    }
    try {
        sink.progress(kCallConnecting);
        line.sendLine("\x03");
        line.sendLine("C " + s.boardCall + "\r");
        line.purgeInput();
        line.waitFor("*** CONNECTED to");
        sink.progress(kCallConnected);
        line.openCapture(s.capturePath);
        line.waitFor(s.prompt);
        // The board takes write blocks only at its prompt, so the upload waits for the link.
        if (!s.uploadFile.empty()) line.sendFile(s.uploadFile);
        sink.progress(kCallListing);
        line.sendLine(s.listNew + "\r");
        line.waitFor(s.prompt);
        sink.progress(kCallReading);
        line.sendLine(s.readNew + "\r");
        line.waitFor(s.prompt);
        sink.progress(kCallQuitting);
        line.sendLine(s.quit + "\r");
        line.waitFor("*** DISCONNECTED");
    } catch (const LineStopped&) {
        outcome = {CallEnd::Cancelled, {}};
    } catch (const std::exception& e) {
        // PortError, FileError (capture or upload file) and anything else: the call ends, the
        // program goes on.
        outcome = {CallEnd::Failed, e.what()};
    }
    sink.finished(outcome);
    return outcome;
}

}  // namespace mirview
