/*
 * Converts between AGW frames and bytes: a fixed header with numbers in little-endian order and
 * zero-padded call fields, followed by the data. The decoder collects a byte stream through feed,
 * in pieces of whatever size, and next takes one complete frame at a time from it; start_ marks
 * how much of the buffer has been taken.
 */
#include "core/board/AgwFrame.h"

#include <string>

namespace mirview {

namespace {

// A longer call is cut to the field size and a shorter one filled with zero bytes, so the fields
// after it keep their offsets.
void putCall(Bytes& out, const Bytes& call) {
    Bytes field = call.substr(0, kAgwCallSize);
    field.resize(kAgwCallSize, '\0');
    out += field;
}

// A call that fills the whole field has no zero byte; find then gives npos and substr keeps all of
// it.
Bytes takeCall(const char* field) {
    Bytes call(field, kAgwCallSize);
    return call.substr(0, call.find('\0'));
}

// Lowest byte first: 300 becomes 2C 01 00 00.
void putUint32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t takeUint32(const char* p) {
    std::uint32_t value = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended and setting the higher bits.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
}

}  // namespace

Bytes encodeAgwFrame(const AgwFrame& frame) {
    if (frame.data.size() > kAgwMaxDataLength) throw AgwFrameError("AGW フレームのデータが長すぎます");
    Bytes out;
    out.reserve(kAgwHeaderSize + frame.data.size());
    out += static_cast<char>(frame.radioPort);
    out.append(3, '\0');
    out += frame.kind;
    out += '\0';
    out += static_cast<char>(frame.pid);
    out += '\0';
    putCall(out, frame.callFrom);
    putCall(out, frame.callTo);
    putUint32(out, static_cast<std::uint32_t>(frame.data.size()));
    putUint32(out, frame.user);
    out += frame.data;
    return out;
}

Bytes agwViaData(const std::vector<Bytes>& via) {
    Bytes out(1, static_cast<char>(via.size()));
    for (const Bytes& call : via) putCall(out, call);
    return out;
}

std::optional<std::vector<Bytes>> parseAgwViaData(const Bytes& data) {
    if (data.empty()) return std::nullopt;
    const std::size_t count = static_cast<unsigned char>(data[0]);
    // The first byte is the count and must be covered by whole call fields. Bytes beyond them are
    // ignored, and a count of 0 gives an empty list, not nullopt.
    if (data.size() < 1 + count * kAgwCallSize) return std::nullopt;
    std::vector<Bytes> via;
    for (std::size_t i = 0; i < count; ++i) via.push_back(takeCall(data.data() + 1 + i * kAgwCallSize));
    return via;
}

std::optional<std::uint32_t> agwCount(const Bytes& data) {
    if (data.size() < 4) return std::nullopt;
    return takeUint32(data.data());
}

Bytes agwCountData(std::uint32_t count) {
    Bytes out;
    putUint32(out, count);
    return out;
}

void AgwFrameDecoder::feed(const char* data, std::size_t size) {
    // What was taken goes before the buffer grows, so it holds no more than a frame and a read.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(data, size);
}

// nullopt means that more bytes are needed, and nothing has been taken. One feed can complete
// several frames, so the caller repeats this until it returns nullopt.
std::optional<AgwFrame> AgwFrameDecoder::next() {
    if (buffer_.size() - start_ < kAgwHeaderSize) return std::nullopt;
    const char* header = buffer_.data() + start_;
    const std::uint32_t length = takeUint32(header + 28);
    // Checked before waiting for the data, or a corrupt length would keep the buffer growing.
    // start_ does not move, so a further call throws again.
    if (length > kAgwMaxDataLength)
        throw AgwFrameError("AGW フレームのデータ長 " + std::to_string(length) + " バイトは大きすぎます");
    if (buffer_.size() - start_ < kAgwHeaderSize + length) return std::nullopt;
    AgwFrame frame;
    frame.radioPort = static_cast<std::uint8_t>(header[0]);
    frame.kind = header[4];
    frame.pid = static_cast<std::uint8_t>(header[6]);
    frame.callFrom = takeCall(header + 8);
    frame.callTo = takeCall(header + 18);
    frame.user = takeUint32(header + 32);
    frame.data.assign(header + kAgwHeaderSize, length);
    start_ += kAgwHeaderSize + length;
    return frame;
}

}  // namespace mirview
