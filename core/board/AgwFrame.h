#pragma once
// The frames of the AGW protocol that software TNCs offer over TCP: a 36-byte header (radio
// port, kind, PID, the two callsigns NUL-padded to 10 bytes, the data length little-endian and
// a user field), then the data. Frames are built whole and taken apart as the bytes arrive.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/text/TextFile.h"

namespace mirview {

inline constexpr std::size_t kAgwHeaderSize = 36;
inline constexpr std::size_t kAgwCallSize = 10;
// No frame a TNC sends comes near this; a larger length is a stream out of step.
inline constexpr std::uint32_t kAgwMaxDataLength = 64 * 1024;
inline constexpr std::uint8_t kAgwPidText = 0xF0;  // no layer 3: plain session bytes

// The kinds this program sends or takes.
inline constexpr char kAgwRegister = 'X';     // register a callsign; the reply's byte: 1 taken
inline constexpr char kAgwUnregister = 'x';   // give the callsign back
inline constexpr char kAgwConnect = 'C';      // connect; from the server: the connected notice
inline constexpr char kAgwConnectVia = 'v';   // connect through digipeaters
inline constexpr char kAgwData = 'D';         // connected data
inline constexpr char kAgwDisconnect = 'd';   // disconnect; from the server: the notice
inline constexpr char kAgwOutstanding = 'Y';  // frames of a connection not yet sent

struct AgwFrame {
    std::uint8_t radioPort = 0;
    char kind = 0;
    std::uint8_t pid = 0;
    Bytes callFrom;  // without the padding
    Bytes callTo;
    std::uint32_t user = 0;
    Bytes data;

    bool operator==(const AgwFrame&) const = default;
};

// The stream is not AGW, or no longer in step: what() says why, in UTF-8.
class AgwFrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The frame's bytes. A callsign longer than its field is cut to it. Throws AgwFrameError when
// the data is longer than kAgwMaxDataLength.
Bytes encodeAgwFrame(const AgwFrame& frame);

// The data of a connect through digipeaters: their count, then each callsign in its field.
Bytes agwViaData(const std::vector<Bytes>& via);
// The digipeaters of that data; nothing when the data is shorter than its count says.
std::optional<std::vector<Bytes>> parseAgwViaData(const Bytes& data);

// A little-endian 32-bit count, as the outstanding-frames reply carries it; nothing when the
// data holds fewer than four bytes.
std::optional<std::uint32_t> agwCount(const Bytes& data);
Bytes agwCountData(std::uint32_t count);

// Takes the stream in pieces as they come (a header or data split anywhere) and gives whole
// frames in order.
class AgwFrameDecoder {
public:
    void feed(const char* data, std::size_t size);
    // The next whole frame, or nothing until more bytes come. Throws AgwFrameError when a header
    // declares more than kAgwMaxDataLength bytes of data; the stream is out of step for good then.
    std::optional<AgwFrame> next();
    // Bytes of a frame not yet whole are held.
    bool midFrame() const { return buffer_.size() > start_; }

private:
    Bytes buffer_;
    std::size_t start_ = 0;  // where the next frame begins in buffer_
};

}  // namespace mirview
