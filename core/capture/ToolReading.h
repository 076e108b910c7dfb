#pragma once
// What the command-line tools share: they start from the program's data directory as the
// program does, and file captures as it does, reporting each filed article as a JSON line on
// standard output (or a summary at the end) and the new-mail message and errors on standard
// error.

#include <optional>
#include <string>

#include "core/capture/CaptureReader.h"
#include "core/outline/ProgramState.h"
#include "core/text/TextMatcher.h"

namespace mirview {

class ToolReading {
public:
    // An empty `dataDir` means the directory the program itself would use.
    ToolReading(std::string toolName, std::string dataDir, bool summary);
    ToolReading(const ToolReading&) = delete;
    ToolReading& operator=(const ToolReading&) = delete;

    ProgramState& state() { return state_; }
    // The reader of every reading, for a rule on what it files.
    CaptureReader& reader() { return reader_; }

    // From now on only the filed articles whose title, author or text holds `pattern`
    // (Shift-JIS) are printed; the readings file every article as before.
    void printOnlyMatching(const Bytes& pattern) { matcher_.emplace(pattern); }

    // One reading with every effect (Member.txt; Past$$$.Log when `saveToFile`), holding the data
    // directory's lock; while another program holds it, a line on standard error says so and
    // the reading waits. False after an error, which is said on standard error; what was filed
    // until then stays filed.
    bool read(const std::string& path, LoadMode mode, bool saveToFile);
    // What the last reading filed and met.
    const ReadResult& lastReading() const { return reader_.lastReading(); }
    // Prints the summary when one was asked for; false when standard output could not be written.
    bool finish();

private:
    void say(const std::string& message) const;

    std::string toolName_;
    bool summary_;
    ProgramState state_;
    CaptureReader reader_{state_};
    std::optional<TextMatcher> matcher_;
    long long filed_ = 0;
    long long mail_ = 0;
};

}  // namespace mirview
