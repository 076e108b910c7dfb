#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/AgwFrame.h"

namespace mirview {
namespace {

AgwFrame frame(std::uint8_t port, char kind, std::uint8_t pid, Bytes from, Bytes to, Bytes data,
               std::uint32_t user = 0) {
    AgwFrame f;
    f.radioPort = port;
    f.kind = kind;
    f.pid = pid;
    f.callFrom = std::move(from);
    f.callTo = std::move(to);
    f.user = user;
    f.data = std::move(data);
    return f;
}

Bytes padded(const Bytes& call) {
    Bytes field = call;
    field.resize(10, '\0');
    return field;
}

struct EncodeCase {
    const char* name;
    AgwFrame frame;
    Bytes header;  // the 36 bytes the frame must start with
};

TEST(AgwFrame, EncodesTheHeaderFieldByField) {
    const std::vector<EncodeCase> cases = {
        {"register", frame(0, 'X', 0, "JA1ABC", "", ""),
         Bytes("\0\0\0\0X\0\0\0", 8) + padded("JA1ABC") + padded("") + Bytes(8, '\0')},
        {"data on port 2", frame(2, 'D', 0xF0, "JA1ABC-15", "QQ0RBS", "hello\r"),
         Bytes("\x02\0\0\0D\0\xF0\0", 8) + padded("JA1ABC-15") + padded("QQ0RBS") + Bytes("\x06\0\0\0\0\0\0\0", 8)},
        {"length and user little-endian", frame(0, 'D', 0xF0, "A", "B", Bytes(0x1234, 'x'), 0x01020304),
         Bytes("\0\0\0\0D\0\xF0\0", 8) + padded("A") + padded("B") + Bytes("\x34\x12\0\0\x04\x03\x02\x01", 8)},
        {"callsign cut to its field", frame(0, 'C', 0, "ABCDEFGHIJKL", "QQ0RBS", ""),
         Bytes("\0\0\0\0C\0\0\0", 8) + "ABCDEFGHIJ" + padded("QQ0RBS") + Bytes(8, '\0')},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = encodeAgwFrame(c.frame);
        ASSERT_EQ(bytes.size(), kAgwHeaderSize + c.frame.data.size());
        EXPECT_EQ(bytes.substr(0, kAgwHeaderSize), c.header);
        EXPECT_EQ(bytes.substr(kAgwHeaderSize), c.frame.data);
    }
}

TEST(AgwFrame, DecodesWhatWasEncodedInPiecesOfEverySize) {
    const std::vector<AgwFrame> frames = {
        frame(0, 'X', 0, "JA1ABC", "", Bytes(1, '\1')),
        frame(1, 'C', 0, "QQ0RBS", "JA1ABC", "*** CONNECTED With Station QQ0RBS\r"),
        frame(1, 'D', 0xF0, "QQ0RBS", "JA1ABC", Bytes("\x82\xe6\0\r\n", 5), 7),
        frame(1, 'd', 0, "QQ0RBS", "JA1ABC", ""),
        frame(0, 'D', 0xF0, "QQ0RBS", "JA1ABC", Bytes(kAgwMaxDataLength, 'z')),
    };
    Bytes stream;
    for (const AgwFrame& f : frames) stream += encodeAgwFrame(f);
    // A header or data split across reads anywhere: one byte at a time, odd pieces, all at once.
    for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(35), std::size_t(36), stream.size()}) {
        SCOPED_TRACE(piece);
        AgwFrameDecoder decoder;
        std::vector<AgwFrame> got;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            decoder.feed(stream.data() + at, std::min(piece, stream.size() - at));
            while (std::optional<AgwFrame> f = decoder.next()) got.push_back(*f);
        }
        EXPECT_EQ(got, frames);
        EXPECT_FALSE(decoder.midFrame());
    }
}

TEST(AgwFrame, HoldsAFrameUntilItsDataIsThere) {
    const Bytes bytes = encodeAgwFrame(frame(0, 'D', 0xF0, "QQ0RBS", "JA1ABC", "0123456789"));
    AgwFrameDecoder decoder;
    decoder.feed(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(decoder.next());
    EXPECT_TRUE(decoder.midFrame());
    decoder.feed(bytes.data() + bytes.size() - 1, 1);
    std::optional<AgwFrame> f = decoder.next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->data, "0123456789");
}

TEST(AgwFrame, ALengthBeyondTheCapIsAnError) {
    for (std::uint32_t length : {kAgwMaxDataLength + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        Bytes header = encodeAgwFrame(frame(0, 'D', 0xF0, "QQ0RBS", "JA1ABC", ""));
        for (int i = 0; i < 4; ++i) header[28 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        AgwFrameDecoder decoder;
        decoder.feed(header.data(), header.size());
        EXPECT_THROW(decoder.next(), AgwFrameError);
    }
    EXPECT_THROW(encodeAgwFrame(frame(0, 'D', 0xF0, "A", "B", Bytes(kAgwMaxDataLength + 1, 'x'))), AgwFrameError);
}

TEST(AgwFrame, ViaPathAndCountData) {
    const std::vector<Bytes> via = {"JA1DG1", "JA1DG2-3"};
    const Bytes data = agwViaData(via);
    EXPECT_EQ(data, Bytes(1, '\2') + padded("JA1DG1") + padded("JA1DG2-3"));
    EXPECT_EQ(parseAgwViaData(data), via);
    EXPECT_EQ(parseAgwViaData(Bytes(1, '\0')), std::vector<Bytes>());
    EXPECT_FALSE(parseAgwViaData(data.substr(0, data.size() - 1)));
    EXPECT_FALSE(parseAgwViaData(""));

    EXPECT_EQ(agwCountData(0x01020304), Bytes("\x04\x03\x02\x01", 4));
    EXPECT_EQ(agwCount(agwCountData(77)), 77u);
    EXPECT_FALSE(agwCount(Bytes(3, '\0')));
}

}  // namespace
}  // namespace mirview
