// bench-search DATA_DIR CAPTURE [PATTERN...]: files CAPTURE (the benchmark's capture) into the
// tree DATA_DIR starts with, texts kept as the window keeps them, then searches every title,
// author and text of it for each PATTERN (UTF-8; a set of its own by default) as the find bar
// does. Prints one line per pattern:
//   <articles found> <median milliseconds> <worst milliseconds> <pattern>
// over eleven searches each, and last "worst <milliseconds>", the worst of them all.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/capture/CaptureReader.h"
#include "core/capture/StartState.h"
#include "core/outline/ArticleSearch.h"
#include "core/text/Cp932.h"

namespace {

using namespace mirview;

constexpr int kRounds = 11;

// A word of many articles, one of a few, one of none, ASCII letters of either case, one letter,
// half-width katakana, and a double-byte word whose trail bytes are ASCII letters.
const char* const kPatterns[] = {"ミーティング", "天気が良くて", "見つからない言葉", "tnc-2", "MHZ", "a",
                                 "ﾀｰﾐﾅﾙ",        "アンテナ"};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench-search DATA_DIR CAPTURE [PATTERN...]\n");
        return 2;
    }
    std::string dataDir = argv[1];
    if (dataDir.back() != '/') dataDir += '/';
    std::vector<std::string> patterns(argv + 3, argv + argc);
    if (patterns.empty()) patterns.assign(std::begin(kPatterns), std::end(kPatterns));

    ProgramState state;
    loadStartState(state, dataDir);
    CaptureReader reader(state);
    try {
        reader.readFile(argv[2], LoadMode::ChosenFile, false);
    } catch (const FileError& error) {
        std::fprintf(stderr, "bench-search: %s\n", error.what());
        return 1;
    }

    double worstOfAll = 0;
    for (const std::string& utf8 : patterns) {
        const std::optional<std::string> pattern = utf8ToCp932(utf8);
        if (!pattern) {
            std::fprintf(stderr, "bench-search: %s cannot be written in Shift-JIS\n", utf8.c_str());
            return 2;
        }
        const TextMatcher matcher(*pattern);
        std::vector<double> times;
        std::size_t found = 0;
        for (int round = 0; round < kRounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            found = findArticles(state, matcher).size();
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        worstOfAll = std::max(worstOfAll, times.back());
        std::printf("%zu %.1f %.1f %s\n", found, times[times.size() / 2], times.back(), utf8.c_str());
    }
    std::printf("worst %.1f\n", worstOfAll);
    return 0;
}
