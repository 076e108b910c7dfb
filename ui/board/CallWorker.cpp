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

void CallWorker::start(SerialLine& line, CallSettings settings, int callId) {
    wait();
    line_ = &line;
    line.stop().reset();
    outcome_ = CallOutcome{};
    thread_ = std::thread([this, &line, settings = std::move(settings), callId] {
        PostingSink sink(progressDialog_, callId);
        // The script reports its own failures in the outcome; nothing it meets may end the
        // program from this thread.
        try {
            outcome_ = runCallScript(line, settings, sink);
        } catch (const std::exception& e) {
            outcome_ = CallOutcome{CallEnd::Failed, e.what()};
            sink.finished(outcome_);
        } catch (...) {
            outcome_ = CallOutcome{CallEnd::Failed, "call failed"};
            sink.finished(outcome_);
        }
    });
}

void CallWorker::stop() {
    if (thread_.joinable() && line_) line_->stop().request();
}

void CallWorker::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace mirview
