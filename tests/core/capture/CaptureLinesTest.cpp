#include "core/capture/CaptureLines.h"

#include <gtest/gtest.h>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

using namespace mirview;

namespace {

const std::size_t kPiece = 1 << 17;  // what FileLines reads a file in

std::string writeCapture(const test::TempDir& dir, const Bytes& text) {
    const std::string path = dir.file("capture.log");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

template <class Source>
std::vector<Bytes> allLines(Source& lines) {
    std::vector<Bytes> out;
    std::string_view line;
    while (lines.next(line)) out.emplace_back(line);
    return out;
}

// How a walk ended and what the source hands out after it.
struct Walked {
    BodyEnd end;
    std::vector<Bytes> taken;  // by walkBody
    std::vector<Bytes> after;
    bool operator==(const Walked&) const = default;
};

void PrintTo(const Walked& w, std::ostream* os) {
    *os << "{end=" << static_cast<int>(w.end) << " taken=" << w.taken.size() << " after=";
    for (const Bytes& line : w.after) *os << "|" << line.substr(0, 20);
    *os << "}";
}

// Takes the next line (the header), then walks the body: with walkBody, or measuring only.
template <class Source>
Walked walkAfterFirstLine(Source& lines, long long declared, bool measureOnly) {
    std::string_view first;
    lines.next(first);
    Walked w{};
    if (measureOnly) {
        w.end = lines.measureBody(declared);
    } else {
        w.end = walkBody(lines, declared, [&w](std::string_view line, bool) { w.taken.emplace_back(line); });
    }
    w.after = allLines(lines);
    return w;
}

}  // namespace

TEST(CaptureLines, EverySourceHandsOutTheSameLines) {
    const struct {
        const char* name;
        Bytes text;
        std::vector<Bytes> lines;
        CtrlZ ctrlZ = CtrlZ::EndsText;
    } cases[] = {
        {"CR LF, CR alone, a lone LF", "a\r\nb\rc\nd\r\n", {"a", "b", "c\nd"}},
        {"empty lines", "\r\n\r\r\n", {"", "", ""}},
        {"a last line without a line end", "a\r\nlast", {"a", "last"}},
        {"Ctrl-Z ends the text", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
        {"Ctrl-Z as a byte like any other", "a\r\nb\x1a\r\n\x1a", {"a", "b\x1a", "\x1a"}, CtrlZ::IsByte},
        {"Ctrl-Z as a byte at the first piece's edge",
         Bytes(kPiece - 1, 'x') + "\x1a\x1a\r\nz",
         {Bytes(kPiece - 1, 'x') + "\x1a\x1a", "z"},
         CtrlZ::IsByte},
        {"an LF after an LF", "a\r\n\nb\r\n", {"a", "\nb"}},
        {"NUL bytes", Bytes("a\0b\r\n\0", 6), {Bytes("a\0b", 3), Bytes("\0", 1)}},
        {"nothing", "", {}},
        {"a CR LF across the first piece's edge",
         Bytes(kPiece - 1, 'x') + "\r\nnext\r\n",
         {Bytes(kPiece - 1, 'x'), "next"}},
        {"a line of three pieces", Bytes(3 * kPiece, 'y') + "\rz", {Bytes(3 * kPiece, 'y'), "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextLines text(c.text, c.ctrlZ);
        EXPECT_EQ(allLines(text), c.lines);
        test::TempDir dir;
        const OpenFile file(writeCapture(dir, c.text));
        FileLines fromFile(file, c.ctrlZ);
        EXPECT_EQ(allLines(fromFile), c.lines);
    }
}

TEST(CaptureLines, MeasuringABodyEndsWhereWalkingItEnds) {
    const Bytes header = "[SALON 0001] QQ1ABC";
    const struct {
        const char* name;
        Bytes body;
        long long declared;
        BodyEnd end;
        std::vector<Bytes> after;
    } cases[] = {
        {"the terminator", "abc\r\n-----\r\nnext\r\n", 3, BodyEnd::Terminator, {"next"}},
        {"a longer terminator, never held against the size", "-------------\r\nnext", 0, BodyEnd::Terminator, {"next"}},
        {"four dashes are a body line", "----\r\n-----\r\n", 4, BodyEnd::Terminator, {}},
        {"one byte over", "abc\r\nde\r\n-----\r\nnext\r\n", 4, BodyEnd::Overrun, {"-----", "next"}},
        {"exactly the size", "abc\r\nde\r\n-----\r\nnext\r\n", 5, BodyEnd::Terminator, {"next"}},
        {"the end of the text inside the body", "abc\r\nde", 9, BodyEnd::TextEnd, {}},
        {"a last line that overruns", "abc\r\nde", 4, BodyEnd::Overrun, {}},
        {"a last line that is the terminator", "abc\r\n-----", 3, BodyEnd::Terminator, {}},
        {"short and empty lines", "\r\n-\r\n\r\n----x\r\n-----x\r\nnext", 20, BodyEnd::Terminator, {"next"}},
        {"CR alone and a lone LF", "a\nb\r-----\rnext\r", 3, BodyEnd::Terminator, {"next"}},
        {"Ctrl-Z inside the body", "abc\r\n\x1a-----\r\n", 9, BodyEnd::TextEnd, {}},
    };
    for (const auto& c : cases) {
        // Also with the body across the edge of the first piece of a file, at every place.
        for (std::size_t pad : {std::size_t{0}, kPiece - 40, kPiece - 20, kPiece - 7, kPiece - 1}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(pad) + " bytes before");
            const Bytes text = (pad > 0 ? Bytes(pad, 'x') + "\r\n" : Bytes()) + header + "\r\n" + c.body;
            test::TempDir dir;
            const std::string path = writeCapture(dir, text);
            for (bool measureOnly : {false, true}) {
                TextLines fromText(text);
                const OpenFile file(path);
                FileLines fromFile(file);
                std::string_view junk;
                if (pad > 0) {
                    fromText.next(junk);
                    fromFile.next(junk);
                }
                const Walked textWalk = walkAfterFirstLine(fromText, c.declared, measureOnly);
                const Walked fileWalk = walkAfterFirstLine(fromFile, c.declared, measureOnly);
                EXPECT_EQ(textWalk.end, c.end) << "measureOnly " << measureOnly;
                EXPECT_EQ(textWalk.after, c.after) << "measureOnly " << measureOnly;
                EXPECT_EQ(fileWalk, textWalk) << "measureOnly " << measureOnly;
            }
        }
    }
}

TEST(CaptureLines, MeasuringALongBodyEndsWhereWalkingItEndsAtEveryPlace) {
    // Long bodies of lines of every kind (CR LF, CR alone, lone LFs, lines that start with "-",
    // empty lines), at every place in a block of 64 bytes and across the edge of the first
    // piece, declared at the edge of each line (where one byte decides between taking it and
    // overrunning), at their size and over it, some with a Ctrl-Z inside: where the measure
    // passes over many lines at once, it must still end where the walk line by line ends.
    std::mt19937 random(11);
    const char* const kinds[] = {"\r\n", "\r", "\n-x\r\n", "-----\r\n", "-- \r\n", "\r\n\r\n", "----\r\n"};
    for (int body = 0; body < 24; ++body) {
        Bytes text;
        std::vector<long long> declared;  // the running size after each line, and one less
        long long size = 0;
        const int lines = 20 + static_cast<int>(random() % 80);
        for (int i = 0; i < lines; ++i) {
            Bytes line(random() % 160, 'a' + static_cast<char>(random() % 26));
            const int kind = random() % 10;
            // A terminator only rarely, so that most bodies run to their end.
            const char* end = kind < 5 ? "\r\n" : kinds[random() % (body % 4 == 0 ? 7 : 3)];
            if (kind == 9 && random() % 2 == 0) line = "-" + line;
            text += line + end;
            size += static_cast<long long>(line.size());
            declared.insert(declared.end(), {size - 1, size});
        }
        declared.insert(declared.end(), {size / 2, size + 200});
        text += "-----\r\nnext\r\n";
        // A Ctrl-Z inside some bodies: the text ends there, also where the body is passed over.
        if (body % 5 == 1) text.insert(random() % text.size(), 1, kCtrlZ);
        for (std::size_t place : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{62}, std::size_t{63},
                                  kPiece - 700, kPiece - 65}) {
            const Bytes lead = place >= 2 ? Bytes(place - 2, 'x') + "\r\n" : Bytes(place, '\n');
            const Bytes capture = lead + "[SALON 0001]\r\n" + text;
            test::TempDir dir;
            const std::string path = writeCapture(dir, capture);
            for (long long size : declared) {
                SCOPED_TRACE("body " + std::to_string(body) + ", declared " + std::to_string(size) + ", at " +
                             std::to_string(place));
                TextLines fromText(capture);
                const OpenFile file(path);
                FileLines fromFile(file);
                std::string_view junk;
                if (place >= 2) {
                    fromText.next(junk);
                    fromFile.next(junk);
                }
                const Walked walked = walkAfterFirstLine(fromText, size, false);
                ASSERT_EQ(walkAfterFirstLine(fromFile, size, true), Walked({walked.end, {}, walked.after}));
            }
        }
    }
}
