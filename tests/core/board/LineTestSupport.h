#pragma once
// A real pseudo-terminal for the line tests: the test holds the master (the TNC's side), the
// code under test opens the slave as its port.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/board/CallScript.h"
#include "core/board/CaptureFile.h"
#include "core/board/IncomingText.h"
#include "core/board/SerialLine.h"

namespace mirview::test {

class Pty {
public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) ADD_FAILURE() << "no pseudo-terminal";
        slave_ = ::ptsname(master_);
    }
    ~Pty() { closeMaster(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& slavePath() const { return slave_; }
    int master() const { return master_; }

    void write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<std::size_t>(n);
        }
    }

    // Exactly `count` bytes from the line; a guard time ends a test that would hang.
    std::string read(std::size_t count) {
        std::string out;
        while (out.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) break;
            char buf[4096];
            ssize_t n = ::read(master_, buf, std::min(sizeof buf, count - out.size()));
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

    // Whatever the line holds right now.
    std::string readReady() {
        std::string out;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return out;
            char buf[4096];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) return out;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }

    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string slave_;
};

// Opens the slave as a call opens its port.
inline std::unique_ptr<SerialLine> openLine(const Pty& pty) {
    auto line = std::make_unique<SerialLine>();
    EXPECT_TRUE(openCallPort(*line, pty.slavePath(), 19200));
    return line;
}

// Records the progress texts and the outcome; a test can wait for a stage.
class RecordingSink : public CallSink {
public:
    void progress(const std::string& text) override {
        std::lock_guard lock(mutex_);
        texts_.push_back(text);
        changed_.notify_all();
    }
    void finished(const CallOutcome& outcome) override {
        std::lock_guard lock(mutex_);
        outcome_ = outcome;
        ++finishedCount_;
        changed_.notify_all();
    }
    void waitFor(const std::string& text) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return std::find(texts_.begin(), texts_.end(), text) != texts_.end(); });
    }
    std::vector<std::string> texts() {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    int finishedCount() {
        std::lock_guard lock(mutex_);
        return finishedCount_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> texts_;
    CallOutcome outcome_;
    int finishedCount_ = 0;
};

// Until the capture holds `text`: the reading thread writes the capture out right before it
// blocks on a quiet line, so this tells that it waits there.
inline void awaitCapture(const std::string& path, const std::string& text) {
    while (readFileBytes(path).value_or("") != text) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

inline std::string slurp(const std::string& path) { return readFileBytes(path).value_or("<missing>"); }

// The line's input as a call reads it: every byte a wait goes past is appended to `capture`,
// which is written out right before the wait blocks.
inline IncomingText captureIncoming(SerialLine& line, CaptureFile& capture) {
    IncomingText incoming(
        [&line](char* buffer, std::size_t size, int timeoutMs) { return line.receive(buffer, size, timeoutMs); });
    incoming.setSink([&capture](const char* data, std::size_t size) { capture.append(data, size); },
                     [&capture] { capture.flush(); });
    return incoming;
}

// The next byte past the last wait, or the empty text when none came within a guard time.
inline std::string takeByte(IncomingText& incoming) {
    char c = 0;
    return incoming.take(&c, 1, 10000) == 1 ? std::string(1, c) : std::string();
}

}  // namespace mirview::test
