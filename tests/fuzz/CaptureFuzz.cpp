// Feeds arbitrary bytes to the header test and to the capture reader: radio traffic can hold
// anything, and neither may crash, hang or read outside its input. The same bytes read from a
// file must file the same articles as read from memory, also when no texts are kept and when
// they lie across the edge of the pieces a file is read in.
//
// Built with MIRVIEW_FUZZ=ON and clang this is a libFuzzer target; otherwise ReplayMain.cpp
// runs it over every file of the seed corpus.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/capture/CaptureReader.h"
#include "core/text/TextFile.h"

namespace {

const mirview::Lines kRooms = {"  1. SALON    : \xd5\xb0\xbb\xde\xb0", "  8. QA       : \x82\xc8\x82\xf1",
                               "  9. ]]]      : [", "JA1ZZZ"};

// The data directory of every run: in memory where the system has it, since Member.txt is
// flushed to disk at every new author. Removed at exit.
class DataDir {
public:
    DataDir() {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        path_ = std::string(base) + "/mirview-fuzz-XXXXXX";
        if (!::mkdtemp(path_.data())) std::abort();
        path_ += "/";
    }
    ~DataDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const std::string& dataDir() {
    static const DataDir dir;
    return dir.path();
}

struct Reading {
    Reading() {
        state.programDir = dataDir();
        state.userCall = "JA1ZZZ";
        state.roomNames() = kRooms;
        mirview::buildTopLevel(state);
    }
    mirview::ProgramState state;
    mirview::CaptureReader reader{state};
};

const std::size_t kPiece = 1 << 17;  // what the reader reads a file in

// Every slot's text, wherever it lives; a text that cannot be read is no text at all.
bool sameTexts(const mirview::ProgramState& a, const mirview::ProgramState& b) {
    if (a.articles.size() != b.articles.size()) return false;
    for (std::int32_t slot = 1; slot <= static_cast<std::int32_t>(a.articles.size()); ++slot) {
        const mirview::ArticleText x = a.articles.text(slot);
        const mirview::ArticleText y = b.articles.text(slot);
        if (!x.ok() || !y.ok() || x.lines() != y.lines()) return false;
    }
    return true;
}

bool sameNodes(const mirview::ProgramState& a, const mirview::ProgramState& b) {
    if (a.outline.size() != b.outline.size()) return false;
    for (mirview::NodeId id = 0; id < static_cast<mirview::NodeId>(a.outline.size()); ++id) {
        if (a.outline.node(id).text != b.outline.node(id).text) return false;
    }
    return true;
}

// `text` written to a file and read from there, keeping texts and keeping none, must file what
// the reading from memory filed.
void readsAlikeFromFile(std::string_view text, mirview::LoadMode mode, const Reading& fromText,
                        const mirview::ReadResult& result) {
    const std::string capture = dataDir() + "capture.log";
    mirview::writeFileAtomic(capture, mirview::Bytes(text));
    Reading fromFile;
    fromFile.reader.readFile(capture, mode, false);
    if (!sameTexts(fromFile.state, fromText.state) || !sameNodes(fromFile.state, fromText.state)) __builtin_trap();

    // Read as a file the program owns, each text is read back from its place in the file when
    // asked for, and is the text a reading that keeps it holds; also while the room articles go
    // to the archive on the way.
    Reading inPlace;
    inPlace.reader.readFile(capture, mode, true, mirview::FileOwner::Program);
    if (!sameTexts(inPlace.state, fromText.state) || !sameNodes(inPlace.state, fromText.state)) __builtin_trap();

    Reading counting;
    counting.reader.keepTexts = false;
    const mirview::ReadResult counted = counting.reader.readFile(capture, mode, false);
    if (counted.filed != result.filed || counted.mail != result.mail ||
        counting.state.articleCount() != fromText.state.articleCount())
        __builtin_trap();
    if (!sameNodes(counting.state, fromText.state)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The first line alone through the header test.
    bool mailSeen = false;
    const std::string_view first = bytes.substr(0, bytes.find('\r'));
    if (std::optional<mirview::ArticleHeader> header = mirview::parseHeaderLine(first, kRooms, "JA1ZZZ", mailSeen)) {
        const mirview::Bytes label = mirview::articleNodeText(*header);
        if (label.size() != header->token.size() + header->author.size() + header->title.size() + 11) __builtin_trap();
        if (header->examined.size() != first.size() + 1 || header->author.size() != 6 || header->title.size() > 40)
            __builtin_trap();
    }

    // Read as a chosen file, where a Ctrl-Z ends the text, or as the capture of a call, where it
    // is a byte like any other: the top bit of the last byte chooses (its other bits choose the
    // shift below), so a seed that ends in a line end is a chosen file.
    const mirview::LoadMode mode =
        size > 0 && data[size - 1] >= 128 ? mirview::LoadMode::CallCapture : mirview::LoadMode::ChosenFile;

    // The whole input as a capture, from memory with the archive on, and from a file.
    Reading fromText;
    const mirview::ReadResult result = fromText.reader.readText(bytes, mode, true);
    if (result.filed != fromText.state.articleCount() - 1) __builtin_trap();
    readsAlikeFromFile(bytes, mode, fromText, result);

    // The same behind a junk line that puts it across the edge of the first piece a file is read
    // in, at a place the input chooses.
    const std::size_t shift = size > 0 ? data[size - 1] % 128 : 0;
    const std::string shifted = std::string(kPiece - 66 - shift, 'x') + "\r\n" + std::string(bytes);
    Reading shiftedText;
    const mirview::ReadResult shiftedResult = shiftedText.reader.readText(shifted, mode, false);
    readsAlikeFromFile(shifted, mode, shiftedText, shiftedResult);

    for (const char* name : {"capture.log", "Member.txt", "Past$$$.Log"}) std::filesystem::remove(dataDir() + name);
    return 0;
}
