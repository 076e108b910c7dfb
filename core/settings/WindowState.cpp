/*
 * Turns the main window's remembered state into a short text file and back. Saving formats the
 * state as lines and replaces the file in the state directory; loading reads that file and parses
 * it strictly, so one bad line discards the whole state rather than filling part of it. The writer
 * and the parser share the first line and the keywords, so a change to either must be matched in
 * the other.
 */
#include "core/settings/WindowState.h"

#include <sys/stat.h>
#include <charconv>
#include <string_view>
#include <vector>

#include "core/settings/SideFiles.h"

namespace mirview {

namespace {

// Compared as a whole line, so a file that opens with "mirview window 2" is turned down before its
// other lines are looked at.
constexpr std::string_view kFirstLine = "mirview window 1";

// The whole-number fields of `text`, blank-separated; nothing unless there are exactly `count`.
std::optional<std::vector<int>> numbers(std::string_view text, std::size_t count) {
    std::vector<int> values;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        const std::string_view field = text.substr(0, end);
        int value = 0;
        // from_chars takes a minus sign but no plus sign or leading blank, and reports a value too
        // large for int. Checking that it stopped at the field's end refuses "12x", which would
        // otherwise pass as 12.
        const auto [rest, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (field.empty() || error != std::errc() || rest != field.data() + field.size()) return std::nullopt;
        values.push_back(value);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    if (values.size() != count) return std::nullopt;
    return values;
}

}  // namespace

std::string windowStateDir() {
    const std::optional<std::string> base = userBaseDir("XDG_STATE_HOME", ".local/state/");
    return base ? *base + "mirview/" : std::string();
}

// Values are written unchecked: a default state, with width 0, gives a text that parseWindowState
// refuses.
Bytes formatWindowState(const WindowState& state) {
    Lines lines{Bytes(kFirstLine),
                "geometry " + std::to_string(state.x) + " " + std::to_string(state.y) + " " +
                    std::to_string(state.width) + " " + std::to_string(state.height) + " " +
                    (state.maximized ? "1" : "0"),
                "splitter " + std::to_string(state.treeHeight) + " " + std::to_string(state.viewerHeight)};
    for (const Bytes& room : state.expandedRooms) lines.push_back("room " + room);
    if (state.chosenArticle) lines.push_back("article " + *state.chosenArticle);
    return joinLinesCrLf(lines);
}

std::optional<WindowState> parseWindowState(const Bytes& text) {
    const Lines lines = splitLines(text);
    if (lines.empty() || lines.front() != kFirstLine) return std::nullopt;
    WindowState state;
    bool geometry = false;
    bool splitter = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Split at the first blank alone, since node texts hold blanks of their own: "room   1.
        // SALON" gives the value "  1. SALON", its indent kept.
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return std::nullopt;
        const std::string_view keyword = line.substr(0, blank);
        const std::string_view value = line.substr(blank + 1);
        if (keyword == "geometry" && !geometry) {
            const std::optional<std::vector<int>> v = numbers(value, 5);
            // x and y may be negative, but a size must be positive and the maximized field exactly
            // 0 or 1.
            if (!v || (*v)[2] <= 0 || (*v)[3] <= 0 || ((*v)[4] != 0 && (*v)[4] != 1)) return std::nullopt;
            state.x = (*v)[0];
            state.y = (*v)[1];
            state.width = (*v)[2];
            state.height = (*v)[3];
            state.maximized = (*v)[4] == 1;
            geometry = true;
        } else if (keyword == "splitter" && !splitter) {
            const std::optional<std::vector<int>> v = numbers(value, 2);
            if (!v || (*v)[0] < 0 || (*v)[1] < 0) return std::nullopt;
            state.treeHeight = (*v)[0];
            state.viewerHeight = (*v)[1];
            splitter = true;
        } else if (keyword == "room") {
            state.expandedRooms.emplace_back(value);
        } else if (keyword == "article" && !state.chosenArticle) {
            state.chosenArticle = Bytes(value);
        } else {
            // A second geometry, splitter or article line also ends here, because its branch is
            // closed once the value is set; room lines may repeat.
            return std::nullopt;
        }
    }
    if (!geometry || !splitter) return std::nullopt;
    return state;
}

std::optional<WindowState> readWindowState(const std::string& dir) {
    // With an empty directory the bare file name would be looked up in the current directory.
    if (dir.empty()) return std::nullopt;
    const std::optional<Bytes> text = readFileBytes(dir + kWindowStateFileName);
    if (!text) return std::nullopt;
    return parseWindowState(*text);
}

void writeWindowState(const std::string& dir, const WindowState& state) {
    if (dir.empty()) throw FileError(kWindowStateFileName, "ファイルを作成できません");
    makePrivateDirectories(dir);
    // makePrivateDirectories reports no failure, so the result is checked here, before the write.
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) throw FileError(dir, "フォルダを作成できません");
    writeFileAtomic(dir + kWindowStateFileName, formatWindowState(state));
}

}  // namespace mirview
