/*
 * Searches an incoming byte stream for the first of several texts while copying what it passes to
 * a sink. fill() appends what the source gives to pending_, and next_ marks how far waitFor() and
 * take() have got in it, so whatever follows a match is still there for the next call. waitFor()
 * also keeps a bounded tail of the passed bytes in recent_, from which lastLines() cuts its
 * answer. Set the sink before the first wait, or the bytes passed until then reach none.
 */
#include "core/board/IncomingText.h"

#include <algorithm>
#include <chrono>

namespace mirview {

namespace {

using Clock = std::chrono::steady_clock;

char foldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool endsWith(const Bytes& window, const Bytes& text, bool anyCase) {
    if (text.empty() || window.size() < text.size()) return false;
    const char* tail = window.data() + window.size() - text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char a = tail[i];
        const char b = text[i];
        if (a != b && (!anyCase || foldAscii(a) != foldAscii(b))) return false;
    }
    return true;
}

// The tail is cut back to this size only once it exceeds twice as much, so not every chunk costs
// an erase.
constexpr std::size_t kRecentKept = 1024;

}  // namespace

void IncomingText::setSink(Sink sink, std::function<void()> beforeBlocking) {
    sink_ = std::move(sink);
    beforeBlocking_ = std::move(beforeBlocking);
}

bool IncomingText::fill(int timeoutMs) {
    char buffer[4096];
    // What is there already is taken without blocking; only a real wait runs beforeBlocking.
    std::size_t n = source_(buffer, sizeof buffer, 0);
    if (n == 0 && timeoutMs != 0) {
        if (beforeBlocking_) beforeBlocking_();
        n = source_(buffer, sizeof buffer, timeoutMs);
    }
    if (n == 0) return false;
    // The buffer is emptied only when wholly consumed; otherwise new bytes go behind the unread
    // ones and next_ stays valid.
    if (next_ == pending_.size()) {
        pending_.clear();
        next_ = 0;
    }
    pending_.append(buffer, n);
    return true;
}

std::optional<std::size_t> IncomingText::waitFor(const std::vector<Bytes>& texts, bool anyCase, WaitLimit limit) {
    std::size_t longest = 0;
    for (const Bytes& t : texts) longest = std::max(longest, t.size());
    // No stream can hold an empty text: nothing is read for it.
    if (longest == 0) return std::nullopt;
    // The window starts empty on each call, so bytes used up by an earlier match cannot help
    // complete a new one.
    Bytes window;
    auto deadline = Clock::now() + std::chrono::milliseconds(limit.milliseconds);
    for (;;) {
        if (next_ == pending_.size()) {
            int timeoutMs = -1;
            if (limit.milliseconds > 0) {
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
                if (left.count() <= 0) return std::nullopt;
                // Rounded up, so a wait never gives up before its limit.
                timeoutMs = static_cast<int>((left.count() + 999) / 1000);
            }
            if (!fill(timeoutMs)) {
                // A source may return nothing before the deadline; the loop then waits again for
                // the time that is left.
                if (limit.milliseconds > 0 && Clock::now() >= deadline) return std::nullopt;
                continue;
            }
            // Any arrival restarts a silence limit, even one of NULs only.
            if (limit.silence) deadline = Clock::now() + std::chrono::milliseconds(limit.milliseconds);
        }
        // Look at the bytes one by one: a match ends the wait at its last byte.
        const std::size_t begin = next_;
        std::optional<std::size_t> found;
        while (next_ < pending_.size() && !found) {
            const char c = pending_[next_++];
            if (c == '\0') continue;
            window.push_back(c);
            if (window.size() > longest) window.erase(0, window.size() - longest);
            // When two texts end on the same byte, the one earlier in the list wins.
            for (std::size_t i = 0; i < texts.size() && !found; ++i) {
                if (endsWith(window, texts[i], anyCase)) found = i;
            }
        }
        // Hand on what was gone past, NULs left out.
        Bytes passed;
        passed.reserve(next_ - begin);
        for (std::size_t i = begin; i < next_; ++i) {
            if (pending_[i] != '\0') passed.push_back(pending_[i]);
        }
        if (!passed.empty()) {
            // The sink gets the matched text too, before the caller learns of the match.
            if (sink_) sink_(passed.data(), passed.size());
            recent_ += passed;
            if (recent_.size() > 2 * kRecentKept) recent_.erase(0, recent_.size() - kRecentKept);
        }
        if (found) return found;
    }
}

std::size_t IncomingText::take(char* buffer, std::size_t size, int timeoutMs) {
    // Leftover bytes are given without waiting, even if fewer than size. Unlike in waitFor(), NULs
    // stay in and recent_ is not touched.
    if (next_ < pending_.size()) {
        const std::size_t n = std::min(size, pending_.size() - next_);
        std::copy_n(pending_.data() + next_, n, buffer);
        next_ += n;
        return n;
    }
    return source_(buffer, size, timeoutMs);
}

Bytes IncomingText::lastLines() const {
    std::vector<Bytes> lines;
    std::size_t end = recent_.size();
    // Walks backwards from the end. With "AB\r\nCD" it takes "CD", skips the empty piece between
    // CR and LF, then takes "AB", giving "AB\nCD".
    while (end > 0 && lines.size() < 2) {
        std::size_t start = recent_.find_last_of("\r\n", end - 1);
        start = start == Bytes::npos ? 0 : start + 1;
        Bytes line = recent_.substr(start, end - start);
        if (line.find_first_not_of(" \t") != Bytes::npos) lines.insert(lines.begin(), line);
        if (start == 0) break;
        end = start - 1;
    }
    Bytes joined;
    for (const Bytes& l : lines) joined += (joined.empty() ? "" : "\n") + l;
    return joined;
}

}  // namespace mirview
