#include "core/compose/UploadFile.h"

#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"

namespace mirview {

namespace {

// The line that ends a text at the board.
constexpr const char* kEndMark = ".";

}  // namespace

std::string workFilePath(const Bytes& tmpDir) { return resolveNoCase(pathFromSetting(tmpDir) + kWorkFileName); }

std::string uploadFilePath(const std::string& settingsPath) {
    return uploadFileIn(SettingsFile(settingsPath).text(SettingKey::UpFile, Reader::UploadFile));
}

std::string uploadFileIn(const Bytes& upDir) { return resolveNoCase(pathFromSetting(upDir) + kUploadFileName); }

void prependToUploadFile(const std::string& settingsPath, const Lines& lines) {
    prependLinesToFile(uploadFilePath(settingsPath), lines);
}

void prependLinesToFile(const std::string& path, const Lines& lines) {
    Lines combined = lines;
    // An upload file that exists but cannot be read must not be replaced by the new block alone.
    if (existsNoCase(path)) {
        Lines old = readLinesOrThrow(resolveNoCase(path));
        combined.insert(combined.end(), std::make_move_iterator(old.begin()), std::make_move_iterator(old.end()));
    }
    writeLinesAtomic(path, combined);
}

Lines buildCommandBlock(const Bytes& target, const Bytes& title, const Lines& body, const Bytes& sign) {
    Lines block;
    block.reserve(body.size() + 4);
    block.push_back("W " + target);
    block.push_back(title);
    block.insert(block.end(), body.begin(), body.end());
    block.push_back(sign);
    block.push_back(kEndMark);
    return block;
}

std::optional<std::size_t> firstEndMarkLine(const Lines& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kEndMark) return i + 1;
    }
    return std::nullopt;
}

Lines buildMailBlocks(const Lines& recipients, const Bytes& title, const Lines& text, const Bytes& sign) {
    Lines tail = text;
    tail.push_back(Bytes());
    tail.push_back(sign);
    tail.push_back(kEndMark);
    Lines blocks;
    for (const Bytes& call : recipients) {
        blocks.push_back("W " + call);
        blocks.push_back(title);
        blocks.push_back(Bytes());
        blocks.insert(blocks.end(), tail.begin(), tail.end());
    }
    return blocks;
}

}  // namespace mirview
