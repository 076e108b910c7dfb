#pragma once
// The worker thread of a board call. It runs the call's script over the line while the window
// thread waits in the progress window; it touches no window: each progress text and the end of
// the call are posted to the progress window as queued calls on the window thread.

#include <thread>

#include "core/board/CallScript.h"

namespace mirview {

class CallProgressDialog;

class CallWorker {
public:
    explicit CallWorker(CallProgressDialog& progressDialog) : progressDialog_(progressDialog) {}
    // Never leaves a thread running: stops the call and waits for it.
    ~CallWorker();
    CallWorker(const CallWorker&) = delete;
    CallWorker& operator=(const CallWorker&) = delete;

    // Hands the link (not connected) and the capture (not open) to a new thread that runs the
    // call at once. `callId` tags every report, so the window can tell this call's reports from
    // those of an earlier one still queued.
    void start(BoardLink& link, CaptureFile& capture, CallSettings settings, int callId);
    // Asks the call to give up; a wait or a write in progress ends at once.
    void stop();
    // Waits until the thread has ended; the link and the capture are the caller's again.
    void wait();
    bool running() const { return thread_.joinable(); }
    // How the call ended; valid after wait().
    const CallOutcome& outcome() const { return outcome_; }

private:
    CallProgressDialog& progressDialog_;
    BoardLink* link_ = nullptr;
    std::thread thread_;
    CallOutcome outcome_;
};

}  // namespace mirview
