#include "core/board/SerialLink.h"

#include <algorithm>
#include <chrono>

namespace mirview {

namespace {

Bytes trimmed(const Bytes& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == Bytes::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// How long the rest of a disconnected notice's line may take to come, for the message.
constexpr int kRestOfLineMs = 300;

}  // namespace

Bytes tncConnectCommand(const Bytes& boardCall, const std::vector<Bytes>& via) {
    Bytes command = "C " + boardCall;
    for (std::size_t i = 0; i < via.size(); ++i) command += (i == 0 ? " V " : ",") + via[i];
    return command;
}

std::vector<Bytes> tncInitCommands(const Bytes& setting) {
    std::vector<Bytes> commands;
    std::size_t start = 0;
    while (start <= setting.size()) {
        std::size_t end = setting.find(';', start);
        if (end == Bytes::npos) end = setting.size();
        Bytes command = trimmed(setting.substr(start, end - start));
        if (!command.empty()) commands.push_back(std::move(command));
        start = end + 1;
    }
    return commands;
}

SerialLink::SerialLink(SerialLine& line)
    : line_(line), incoming_([&line](char* b, std::size_t n, int t) { return line.receive(b, n, t); }) {}

void SerialLink::commandLine(const Bytes& text, WaitLimit limit) {
    line_.sendLine(text);
    incoming_.waitFor({kTncCommandPrompt}, false, limit);
}

void SerialLink::connect(const ConnectRequest& request) {
    disconnectCommand_ = request.disconnectCommand;
    state_ = State::Connecting;
    const WaitLimit prompt = WaitLimit::total(kTncCommandWaitMs);
    commandLine("\x03", prompt);
    for (const Bytes& command : tncInitCommands(request.tncInit)) commandLine(command, prompt);
    line_.sendLine(tncConnectCommand(request.boardCall, request.via) + "\r");
    // What the TNC said before the connect (its echo, old output) is no part of the session.
    line_.purgeInput();
    incoming_.discardPending();
    const std::optional<std::size_t> seen =
        incoming_.waitFor({request.connectedNotice, kDisconnectedNotice}, true,
                          WaitLimit::total(std::max(0, request.connectTimeoutSeconds) * 1000));
    if (!seen) throw WaitTimedOut(request.connectedNotice, request.connectTimeoutSeconds);
    if (*seen == 1) {
        state_ = State::Down;
        // The rest of the notice's line names the station; it belongs in the message.
        incoming_.waitFor({"\r", "\n"}, false, WaitLimit::total(kRestOfLineMs));
        throw BoardUnreachable(incoming_.lastLines());
    }
    state_ = State::Connected;
}

void SerialLink::hangUp(int withinMs) noexcept {
    if (state_ != State::Connecting && state_ != State::Connected) return;
    state_ = State::Down;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(withinMs);
    auto left = [&deadline] {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        return static_cast<int>(std::max<long long>(1, ms));
    };
    try {
        // A stop brought the call here; the hang-up itself must run to its end, but no longer
        // than its budget, also where the TNC takes no bytes.
        line_.stop().reset();
        line_.setTimeouts(CommTimeouts{0xFFFFFFFFu, 0, 0, 0, static_cast<std::uint32_t>(left())});
        commandLine("\x03", WaitLimit::total(std::min(kTncCommandWaitMs, left())));
        if (!disconnectCommand_.empty()) line_.sendLine(disconnectCommand_);
        incoming_.waitFor({kDisconnectedNotice}, true, WaitLimit::total(left()));
    } catch (...) {
        // The port went away or was stopped again: there is nothing more to hang up.
    }
}

}  // namespace mirview
