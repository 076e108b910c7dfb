#include "core/compose/SentFile.h"

#include <vector>

namespace mirview {

namespace {

// Where a block stands in its lines: [first, last], both included.
struct BlockPlace {
    std::size_t first = 0;
    std::size_t last = 0;
};

bool startsBlock(const Bytes& line) { return line.size() >= 2 && line[0] == 'W' && line[1] == ' '; }

// The whole blocks of `lines` in order. A "W ..." line before the end mark of the block it would
// start is a line of that block's text; a block without its end mark is no block.
std::vector<BlockPlace> findBlocks(const Lines& lines) {
    std::vector<BlockPlace> blocks;
    std::size_t i = 0;
    while (i < lines.size()) {
        if (!startsBlock(lines[i])) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end] != ".") ++end;
        if (end == lines.size()) break;
        blocks.push_back({i, end});
        i = end + 1;
    }
    return blocks;
}

bool sameBlock(const Lines& a, const BlockPlace& placeA, const Lines& b, const BlockPlace& placeB) {
    if (placeA.last - placeA.first != placeB.last - placeB.first) return false;
    for (std::size_t k = 0; k <= placeA.last - placeA.first; ++k) {
        if (a[placeA.first + k] != b[placeB.first + k]) return false;
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string sentFileBeside(const std::string& uploadPath) {
    return resolveNoCase(directoryOf(uploadPath) + kSentFileName);
}

bool holdsWriteBlock(const Bytes& content) { return !findBlocks(splitLines(content)).empty(); }

bool uploadFileHoldsBlocks(const std::string& uploadPath) {
    if (!existsNoCase(uploadPath)) return false;
    return !findBlocks(readLinesOrThrow(resolveNoCase(uploadPath))).empty();
}

std::size_t moveSentBlocks(const std::string& uploadPath, const Bytes& sentContent) {
    const Lines sent = splitLines(sentContent);
    const std::vector<BlockPlace> sentBlocks = findBlocks(sent);
    if (sentBlocks.empty() || !existsNoCase(uploadPath)) return 0;
    const std::string upload = resolveNoCase(uploadPath);
    const Lines now = readLinesOrThrow(upload);
    const std::vector<BlockPlace> nowBlocks = findBlocks(now);

    // Matched from the end: the composing commands put new blocks in front, so the sent ones are
    // the last of their kind, also when a new block is the same as a sent one.
    std::vector<bool> moved(nowBlocks.size(), false);
    std::size_t movedCount = 0;
    std::size_t next = nowBlocks.size();
    for (std::size_t s = sentBlocks.size(); s-- > 0;) {
        for (std::size_t n = next; n-- > 0;) {
            if (sameBlock(sent, sentBlocks[s], now, nowBlocks[n])) {
                moved[n] = true;
                ++movedCount;
                next = n;
                break;
            }
        }
    }
    if (movedCount == 0) return 0;

    Lines kept;
    Lines toSent;
    std::size_t line = 0;
    for (std::size_t n = 0; n < nowBlocks.size(); ++n) {
        const BlockPlace& place = nowBlocks[n];
        for (; line < place.first; ++line) kept.push_back(now[line]);
        Lines& target = moved[n] ? toSent : kept;
        for (; line <= place.last; ++line) target.push_back(now[line]);
    }
    for (; line < now.size(); ++line) kept.push_back(now[line]);

    // The sent file first: a failure after it leaves a block in both files, never in neither.
    const std::string sentPath = sentFileBeside(upload);
    Lines sentFile;
    if (existsNoCase(sentPath)) sentFile = readLinesOrThrow(sentPath);
    sentFile.insert(sentFile.end(), toSent.begin(), toSent.end());
    writeLinesAtomic(sentPath, sentFile);
    writeLinesAtomic(upload, kept);
    return movedCount;
}

}  // namespace mirview
