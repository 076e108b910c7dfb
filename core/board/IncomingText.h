#pragma once
// What comes in from the TNC, read through a byte source: waits for one of several texts with a
// time limit, leaves the bytes after a match for the next wait, and hands every byte it goes
// past to a sink (the call's capture). NUL bytes are dropped: no board text holds one.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "core/text/TextFile.h"

namespace mirview {

// How long a wait may take, in milliseconds; 0 waits without limit. A silence limit starts
// again with every byte that comes in, so a long listing never runs out of time.
struct WaitLimit {
    int milliseconds = 0;
    bool silence = false;

    static WaitLimit none() { return {}; }
    static WaitLimit total(int ms) { return {ms, false}; }
    static WaitLimit silenceOf(int ms) { return {ms, true}; }
};

class IncomingText {
public:
    // Waits at most its last argument in ms (negative: no limit) and gives up to its second
    // argument of bytes into the first; 0 when the time ran out.
    using Source = std::function<std::size_t(char*, std::size_t, int)>;
    using Sink = std::function<void(const char*, std::size_t)>;

    explicit IncomingText(Source source) : source_(std::move(source)) {}

    // Every byte a wait goes past is handed to `sink`; `beforeBlocking` runs whenever a wait
    // has nothing left to look at and is about to block.
    void setSink(Sink sink, std::function<void()> beforeBlocking);

    // Goes on through the input until one of `texts` has come in and gives its index; nothing
    // when the limit ran out first. With `anyCase`, ASCII letters match in either case. No
    // byte after the match is taken. An empty text never matches.
    std::optional<std::size_t> waitFor(const std::vector<Bytes>& texts, bool anyCase, WaitLimit limit);

    // Gives up to `size` bytes: what is left after the last match first, else what the source
    // gives within `timeoutMs`. These bytes go to no sink.
    std::size_t take(char* buffer, std::size_t size, int timeoutMs);

    // Forgets what has come in and not been looked at.
    void discardPending() {
        pending_.clear();
        next_ = 0;
    }

    // The last two lines that are not empty among those gone past (the one in progress
    // included), joined by a line feed: what the TNC said last.
    Bytes lastLines() const;

private:
    // Fills pending_ from the source; false when the time ran out.
    bool fill(int timeoutMs);

    Source source_;
    Sink sink_;
    std::function<void()> beforeBlocking_;
    Bytes pending_;
    std::size_t next_ = 0;  // the first byte of pending_ not yet looked at
    Bytes recent_;          // the tail of what went past, for lastLines()
};

}  // namespace mirview
