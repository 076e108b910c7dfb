#include "ui/board/CallWorker.h"

#include <QMetaObject>

#include "ui/board/CallProgressDialog.h"

namespace mirview {

namespace {

// Reports from the worker thread, handed to the window thread as queued calls. The progress
// window lives for the whole run, and a report still queued when it is gone is dropped by Qt.
class PostingSink : public CallSink {
public:
    PostingSink(CallProgressDialog& progressDialog, int callId) : progressDialog_(&progressDialog), callId_(callId) {}

    void progress(const std::string& text) override {
        const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        CallProgressDialog* target = progressDialog_;
        const int id = callId_;
        QMetaObject::invokeMethod(
            target, [target, id, shown] { target->showProgress(id, shown); }, Qt::QueuedConnection);
    }

    void finished(const CallOutcome&) override {
        CallProgressDialog* target = progressDialog_;
        const int id = callId_;
        QMetaObject::invokeMethod(
            target, [target, id] { target->callEnded(id); }, Qt::QueuedConnection);
    }

private:
    CallProgressDialog* progressDialog_;
    int callId_;
};

}  // namespace

CallWorker::~CallWorker() {
    stop();
    wait();
}

void CallWorker::start(BoardLink& link, CaptureFile& capture, CallSettings settings, int callId) {
    wait();
    link_ = &link;
    link.stop().reset();
    outcome_ = CallOutcome{};
    thread_ = std::thread([this, &link, &capture, settings = std::move(settings), callId] {
        PostingSink sink(progressDialog_, callId);
        // The script reports its own failures in the outcome; nothing it meets may end the
        // program from this thread.
        try {
            outcome_ = runCallScript(link, capture, settings, sink);
        } catch (const std::exception& e) {
            outcome_ = CallOutcome{};
            outcome_.end = CallEnd::Failed;
            outcome_.message = e.what();
            sink.finished(outcome_);
        } catch (...) {
            outcome_ = CallOutcome{};
            outcome_.end = CallEnd::Failed;
            outcome_.message = "call failed";
            sink.finished(outcome_);
        }
    });
}

void CallWorker::stop() {
    if (thread_.joinable() && link_) link_->stop().request();
}

void CallWorker::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace mirview
