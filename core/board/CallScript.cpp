#include "core/board/CallScript.h"

#include "core/compose/UploadFile.h"
#include "core/settings/SideFiles.h"

namespace mirview {

CallSettings callSettingsFor(const Settings& settings, bool upload) {
    CallSettings call = settings.call;
    // Directory settings are Shift-JIS text; the file system takes UTF-8 names.
    call.capturePath = pathFromSetting(settings.tmpDir) + kCaptureFileName;
    call.uploadFile = upload ? uploadFileIn(settings.upFile) : std::string();
    return call;
}

CallSettings readCallSettings(const SettingsFile& file, bool upload) {
    return callSettingsFor(file.read(Reader::BoardCall), upload);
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
