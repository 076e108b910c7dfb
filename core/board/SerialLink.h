#pragma once
// The board through a TNC-2 style TNC on a serial line: the TNC's command mode (Ctrl-C, its
// set-up commands, "C call V digis"), its connected and disconnected notices, and its own way
// of hanging up (Ctrl-C, then the disconnect command).

#include "core/board/BoardLink.h"
#include "core/board/IncomingText.h"
#include "core/board/SerialLine.h"

namespace mirview {

// The TNC's command prompt, awaited after each command line in command mode.
inline constexpr const char* kTncCommandPrompt = "cmd:";
// How long a command line waits for the command prompt before the next line goes anyway.
inline constexpr int kTncCommandWaitMs = 500;

class SerialLink : public BoardLink {
public:
    // Over a line whose port is open and configured; the line stays the caller's.
    explicit SerialLink(SerialLine& line);

    void connect(const ConnectRequest& request) override;
    void send(const Bytes& data) override { line_.sendBytes(data); }
    std::size_t receive(char* buffer, std::size_t size, int timeoutMs) override {
        return incoming_.take(buffer, size, timeoutMs);
    }
    void hangUp(int withinMs) noexcept override;
    StopSignal& stop() override { return line_.stop(); }

private:
    // Sends one line in command mode and waits for the command prompt, or half a second: some
    // TNCs lose a line that comes hard on the one before.
    void commandLine(const Bytes& text, WaitLimit limit);

    enum class State { Idle, Connecting, Connected, Down };

    SerialLine& line_;
    IncomingText incoming_;
    State state_ = State::Idle;
    Bytes disconnectCommand_;
};

// The connect command of a TNC-2: "C call", with " V digi1,digi2" for a digipeater path.
Bytes tncConnectCommand(const Bytes& boardCall, const std::vector<Bytes>& via);

// The TNC's set-up commands of the TncInit setting: separated by ";", blanks around each and
// empty ones left out.
std::vector<Bytes> tncInitCommands(const Bytes& setting);

}  // namespace mirview
