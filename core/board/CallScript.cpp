#include "core/board/CallScript.h"

#include "core/compose/UploadFile.h"
#include "core/settings/SideFiles.h"

namespace mirview {

CallSettings callSettingsFor(const Settings& settings, bool upload) {
    CallSettings call = settings.call;
    call.myCall = settings.callSign;
    // Directory settings are Shift-JIS text; the file system takes UTF-8 names.
    call.capturePath = pathFromSetting(settings.tmpDir) + kCaptureFileName;
    call.uploadFile = upload ? uploadFileIn(settings.upFile) : std::string();
    return call;
}

CallSettings readCallSettings(const SettingsFile& file, bool upload) {
    return callSettingsFor(file.read(Reader::BoardCall), upload);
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
    // No work directory, and no home to make the default one in: the capture would land
    // wherever the program happens to run.
    if (settings.capturePath == kCaptureFileName)
        return std::string("作業用ディレクトリ (TmpDir) が設定されていません。設定ダイアログで設定して下さい。");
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
