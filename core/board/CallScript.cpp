#include "core/board/CallScript.h"

#include <algorithm>

#include "core/board/AgwLink.h"
#include "core/board/IncomingText.h"
#include "core/board/SerialLink.h"
#include "core/compose/UploadFile.h"
#include "core/settings/SideFiles.h"
#include "core/text/Cp932.h"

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

std::unique_ptr<BoardLink> openBoardLink(const CallSettings& settings, SerialLine& line) {
    // The server is reached when the call connects, so that a cancel can stop that too.
    if (usesAgwServer(settings))
        return std::make_unique<AgwLink>(settings.agwHost, settings.agwPort, settings.agwRadioPort);
    if (!openCallPort(line, settings.portName, static_cast<std::uint32_t>(settings.baud)))
        throw LinkUnavailable(kPortOpenFailed);
    return std::make_unique<SerialLink>(line);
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
    if (!parseViaPath(settings.via))
        return std::string("経由するデジピータ (Via) は、カンマで区切った7局までのコールサインで設定して下さい。");
    if (usesAgwServer(settings)) {
        if (settings.myCall.empty())
            return std::string("自局のコールサイン (CallSign) が設定されていません。設定ダイアログで設定して下さい。");
        if (settings.agwHost.empty() || settings.agwPort <= 0 || settings.agwPort > 65535)
            return std::string(
                "AGWサーバー (AgwHost, AgwPort) が正しく設定されていません。設定ダイアログで設定して下さい。");
    } else if (settings.connectedNotice.empty()) {
        return std::string("コネクトの通知 (ConnectedString) が設定されていません。設定ダイアログで設定して下さい。");
    }
    return std::nullopt;
}

bool usesAgwServer(const CallSettings& settings) {
    Bytes link = settings.link;
    for (char& c : link) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return link == "agw";
}

ConnectRequest connectRequestFor(const CallSettings& s) {
    ConnectRequest request;
    request.myCall = s.myCall;
    request.boardCall = s.boardCall;
    request.via = parseViaPath(s.via).value_or(std::vector<Bytes>{});
    request.connectedNotice = s.connectedNotice;
    request.tncInit = s.tncInit;
    request.disconnectCommand = s.disconnectCommand;
    request.connectTimeoutSeconds = s.connectTimeout;
    return request;
}

Bytes uploadBytesToSend(const Bytes& content) {
    Bytes sent;
    sent.reserve(content.size());
    for (const Bytes& line : splitLines(content.substr(0, content.find('\0')))) sent += line + '\r';
    return sent;
}

std::size_t uploadBlockCount(const Bytes& uploadText) {
    std::size_t count = 0;
    for (const Bytes& line : splitLines(uploadText)) count += line == ".";
    return count;
}

namespace {

// How long the rest of the disconnected notice's line may take to come.
constexpr int kRestOfNoticeMs = 300;

// The session after the connect: what comes in goes to the capture, which is written out
// whenever the call waits.
class Session {
public:
    Session(BoardLink& link, CaptureFile& capture, int silenceSeconds)
        : link_(link),
          incoming_([&link](char* b, std::size_t n, int t) { return link.receive(b, n, t); }),
          silenceSeconds_(std::max(0, silenceSeconds)) {
        incoming_.setSink([&capture](const char* data, std::size_t size) { capture.append(data, size); },
                          [&capture] { capture.flush(); });
    }

    // Waits for the board's prompt; the TNC's disconnected notice instead ends the call.
    void waitForPrompt(const Bytes& prompt) {
        const std::optional<std::size_t> seen = incoming_.waitFor({prompt, kDisconnectedNotice}, false, limit());
        if (!seen) throw WaitTimedOut(prompt, silenceSeconds_);
        if (*seen == 1) throw SessionLost();
    }

    void waitForDisconnect() {
        if (!incoming_.waitFor({kDisconnectedNotice}, true, limit()))
            throw WaitTimedOut(kDisconnectedNotice, silenceSeconds_);
        // The rest of the notice's line (the station, a retry-out) belongs in the capture too.
        incoming_.waitFor({"\r", "\n"}, false, WaitLimit::total(kRestOfNoticeMs));
    }

    void sendLine(const Bytes& text) { link_.send(text + '\r'); }

    // Sends the upload file's lines and gives the blocks sent; `sent` gets the file's bytes.
    std::size_t sendUpload(const std::string& path, Bytes& sent) {
        std::optional<Bytes> content = readFileBytes(resolveNoCase(path));
        if (!content) throw FileError(path, "ファイルを開けません");
        sent = *content;
        link_.send(uploadBytesToSend(sent));
        return uploadBlockCount(sent.substr(0, sent.find('\0')));
    }

    class SessionLost : public std::exception {};

private:
    WaitLimit limit() const { return WaitLimit::silenceOf(silenceSeconds_ * 1000); }

    BoardLink& link_;
    IncomingText incoming_;
    int silenceSeconds_;
};

std::string awaitedText(const Bytes& awaited) { return cp932ToUtf8(awaited); }

}  // namespace

CallOutcome runCallScript(BoardLink& link, CaptureFile& capture, const CallSettings& s, CallSink& sink) {
    CallOutcome outcome;
    if (std::optional<std::string> why = checkCallSettings(s)) {
        outcome.end = CallEnd::Failed;
        outcome.message = *why;
        sink.finished(outcome);
        return outcome;
    }
    bool hangUp = true;
    Bytes uploadSent;
    auto end = [&outcome](CallEnd how, std::string message) {
        outcome.end = how;
        outcome.message = std::move(message);
    };
    try {
        sink.progress(kCallConnecting);
        link.connect(connectRequestFor(s));
        sink.progress(kCallConnected);
        capture.open(s.capturePath);
        Session session(link, capture, s.silenceTimeout);
        session.waitForPrompt(s.prompt);
        // The board takes write blocks only at its prompt, so the upload waits for the link;
        // each block it takes is answered with a prompt of its own.
        if (!s.uploadFile.empty()) {
            const std::size_t blocks = session.sendUpload(s.uploadFile, uploadSent);
            for (std::size_t i = 0; i < blocks; ++i) session.waitForPrompt(s.prompt);
            outcome.uploadDelivered = blocks > 0;
        }
        sink.progress(kCallListing);
        session.sendLine(s.listNew + "\r");
        session.waitForPrompt(s.prompt);
        sink.progress(kCallReading);
        session.sendLine(s.readNew + "\r");
        session.waitForPrompt(s.prompt);
        sink.progress(kCallQuitting);
        session.sendLine(s.quit + "\r");
        session.waitForDisconnect();
        hangUp = false;
    } catch (const LineStopped&) {
        end(CallEnd::Cancelled, {});
    } catch (const WaitTimedOut& e) {
        end(CallEnd::TimedOut, "「" + awaitedText(e.awaited()) + "」を " + std::to_string(e.seconds()) +
                                   " 秒待ちましたが来ませんでした。通話を終えました。");
    } catch (const BoardUnreachable& e) {
        hangUp = false;
        end(CallEnd::Unreachable, std::string(kCallUnreachable) + "\n" + awaitedText(e.lastLine()));
    } catch (const Session::SessionLost&) {
        hangUp = false;
        end(CallEnd::Failed, kCallLinkLost);
    } catch (const std::exception& e) {
        // PortError, FileError (capture or upload file) and anything else: the call ends, the
        // program goes on.
        end(CallEnd::Failed, e.what());
    }
    if (hangUp) {
        if (outcome.end == CallEnd::Cancelled || outcome.end == CallEnd::TimedOut) sink.progress(kCallHangingUp);
        link.hangUp(kHangUpMs);
    }
    capture.flush();
    if (outcome.uploadDelivered) outcome.uploadSent = std::move(uploadSent);
    sink.finished(outcome);
    return outcome;
}

}  // namespace mirview
