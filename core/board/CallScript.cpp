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

std::unique_ptr<SerialPort> openCallPort(const Bytes& portName, std::uint32_t baud) {
    std::unique_ptr<SerialPort> port = OpenPort(portName);
    if (!port) return nullptr;
    SetQueueSizes(*port, 2000, 20);
    SetTimeouts(*port, 0xFFFFFFFFu, 0, 0, 0, 20000);
    SetLineParams(*port, baud, 8);
    return port;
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
        SendLine(line, "\x03");
        SendLine(line, "C " + s.boardCall + "\r");
        PurgeInput(line);
        WaitFor(line, "*** CONNECTED to");
        sink.progress(kCallConnected);
        OpenCapture(line, s.capturePath);
        WaitFor(line, s.prompt);
        // The board takes write blocks only at its prompt, so the upload waits for the link.
        if (!s.uploadFile.empty()) SendFile(line, s.uploadFile);
        sink.progress(kCallListing);
        SendLine(line, s.listNew + "\r");
        WaitFor(line, s.prompt);
        sink.progress(kCallReading);
        SendLine(line, s.readNew + "\r");
        WaitFor(line, s.prompt);
        sink.progress(kCallQuitting);
        SendLine(line, s.quit + "\r");
        WaitFor(line, "*** DISCONNECTED");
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
