// Feeds arbitrary bytes to the header test and to the capture reader: radio traffic can hold
// anything, and neither may crash, hang or read outside its input. The same bytes read from a
// file must file the same articles as read from memory, also when no texts are kept.
//
// Built with MIRVIEW_FUZZ=ON and clang this is a libFuzzer target; otherwise ReplayMain.cpp
// runs it over every file of the seed corpus.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "library/CaptureReader.h"
#include "settings/TextFile.h"

namespace {

const mirview::Lines kRooms = {"  1. SALON    : \xd5\xb0\xbb\xde\xb0", "  8. QA       : \x82\xc8\x82\xf1", "  9. ]]]      : [", "JA1ZZZ"};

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
    mirview::ThFileRead reader{state};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The first line alone through the header test.
    bool mailSeen = false;
    const std::string_view first = bytes.substr(0, bytes.find('\r'));
    if (std::optional<mirview::ArticleHeader> header = mirview::parseHeaderLine(first, kRooms, "JA1ZZZ", mailSeen)) {
        const mirview::Bytes label = mirview::articleNodeText(*header);
        if (label.size() != header->token.size() + header->author.size() + header->title.size() + 11) __builtin_trap();
        if (header->examined.size() != first.size() + 1 || header->author.size() != 6 || header->title.size() > 40) __builtin_trap();
    }

    // The whole input as a capture, from memory with the archive on, and from a file.
    Reading fromText;
    const mirview::ReadResult result = fromText.reader.readText(bytes, mirview::LoadMode::ChosenFile, true);
    if (result.filed != fromText.state.articleCount - 1) __builtin_trap();

    const std::string capture = dataDir() + "capture.log";
    mirview::writeFileAtomic(capture, mirview::Bytes(bytes));
    Reading fromFile;
    fromFile.reader.readFile(capture, mirview::LoadMode::ChosenFile, false);
    if (fromFile.state.articleTexts != fromText.state.articleTexts) __builtin_trap();
    if (fromFile.state.outline.size() != fromText.state.outline.size()) __builtin_trap();
    for (mirview::NodeId id = 0; id < static_cast<mirview::NodeId>(fromText.state.outline.size()); ++id) {
        if (fromFile.state.outline.node(id).text != fromText.state.outline.node(id).text) __builtin_trap();
    }

    // A reading that keeps no texts files the same articles under the same nodes.
    Reading counting;
    counting.reader.keepTexts = false;
    const mirview::ReadResult counted = counting.reader.readFile(capture, mirview::LoadMode::ChosenFile, false);
    if (counted.filed != result.filed || counted.mail != result.mail || counting.state.articleCount != fromText.state.articleCount) __builtin_trap();
    if (counting.state.outline.size() != fromText.state.outline.size()) __builtin_trap();
    for (mirview::NodeId id = 0; id < static_cast<mirview::NodeId>(fromText.state.outline.size()); ++id) {
        if (counting.state.outline.node(id).text != fromText.state.outline.node(id).text) __builtin_trap();
    }

    for (const char* name : {"capture.log", "Member.txt", "Past$$$.Log"}) std::filesystem::remove(dataDir() + name);
    return 0;
}
