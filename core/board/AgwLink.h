#pragma once
// The board over a software TNC that offers the AGW protocol on TCP (a sound-card modem, a node
// program): the link registers the user's callsign, connects to the board on one radio port
// (through digipeaters when a path is given), carries the session in data frames and
// disconnects. The server's notices (connected, disconnected, retry-out) come in the receive
// stream as the lines it words them in, so they reach the capture as a TNC's would.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/board/AgwFrame.h"
#include "core/board/BoardLink.h"

namespace mirview {

class AgwLink : public BoardLink {
public:
    // The server at `host` (a name or an IPv4 or IPv6 address) and TCP `port`; `radioPort` is
    // the server's port to the radio, counted from 0.
    AgwLink(Bytes host, int port, int radioPort);
    ~AgwLink() override;
    AgwLink(const AgwLink&) = delete;
    AgwLink& operator=(const AgwLink&) = delete;

    // As BoardLink's. Gives up on a server that does not take the TCP connection within
    // kTcpConnectMs. The connected notice stays at the front of the receive stream; after a
    // BoardUnreachable, the disconnect line does.
    void connect(const ConnectRequest& request) override;
    // Sends `data` in data frames of at most kMaxDataFrame bytes.
    void send(const Bytes& data) override;
    std::size_t receive(char* buffer, std::size_t size, int timeoutMs) override;
    // Waits, within `withinMs`, until the server has sent every frame of the session, then
    // disconnects, waits for the disconnected notice in what is left, unregisters and closes.
    void hangUp(int withinMs) noexcept override;
    StopSignal& stop() override { return stop_; }

    static constexpr int kTcpConnectMs = 10000;
    static constexpr std::size_t kMaxDataFrame = 256;

private:
    using Clock = std::chrono::steady_clock;
    using Deadline = std::optional<Clock::time_point>;  // none: no limit
    enum class Session { Down, Connecting, Up };

    void openSocket();
    void registerCall();
    // One frame of the session's callsigns; the deadline limits a server that takes nothing.
    void sendFrame(char kind, std::uint8_t pid, Bytes data);
    void sendFrame(char kind, std::uint8_t pid, Bytes data, Deadline deadline, bool watchStop);
    void writeAll(const Bytes& bytes, Deadline deadline, bool watchStop);
    // One read of what has come into the decoder. Throws PortError when the server closed.
    void readSome();
    // Reads what the server sent and acts on each whole frame. False when the deadline passed
    // first. Throws LineStopped (when watched) and PortError.
    bool pump(Deadline deadline, bool watchStop);
    void take(const AgwFrame& frame);
    bool ofSession(const AgwFrame& frame) const;
    void closeSocket() noexcept;
    std::string serverName() const;

    Bytes host_;
    int port_;
    std::uint8_t radioPort_;
    StopSignal stop_;
    int socket_ = -1;
    AgwFrameDecoder decoder_;
    Bytes myCall_;
    Bytes boardCall_;
    Session session_ = Session::Down;
    bool registered_ = false;
    std::optional<bool> registration_;          // the server's answer, once it came
    std::optional<std::uint32_t> outstanding_;  // the latest outstanding-frames answer
    Bytes lastNotice_;                          // the latest notice line, without its CR
    Bytes received_;                            // session bytes not yet given
    std::size_t given_ = 0;                     // of received_
};

}  // namespace mirview
