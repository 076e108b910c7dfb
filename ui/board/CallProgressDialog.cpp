#include "ui/board/CallProgressDialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/common/MainWindowParts.h"

namespace mirview {

CallProgressDialog::CallProgressDialog(const MainWindowParts& parts, QWidget* parent) : QDialog(parent), parts_(parts) {
    setObjectName(QStringLiteral("InfoTerm"));
    setWindowTitle(QStringLiteral("InfoTerm"));
    // No system menu, so no close box: the call ends by its cancel button or by itself.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);
    resize(260, 110);

    auto* stagePanel = new QFrame(this);
    stagePanel->setObjectName(QStringLiteral("Panel1"));
    stagePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    stageLabel_ = new QLabel(stagePanel);
    stageLabel_->setObjectName(QStringLiteral("o"));
    stageLabel_->setTextFormat(Qt::PlainText);
    stageLabel_->setAlignment(Qt::AlignCenter);
    stageLabel_->setWordWrap(true);
    // Read by its text, so each new progress text is announced as the label's name changes.
    stageLabel_->setAccessibleDescription(QStringLiteral("コネクトの状況"));
    auto* panelLayout = new QVBoxLayout(stagePanel);
    panelLayout->addWidget(stageLabel_);

    cancelButton_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancelButton_->setObjectName(QStringLiteral("Button1"));
    cancelButton_->setDefault(true);
    connect(cancelButton_, &QPushButton::clicked, this, &CallProgressDialog::cancelCall);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stagePanel, 1);
    layout->addWidget(cancelButton_, 0, Qt::AlignHCenter);
    cancelButton_->setFocus();
}

int CallProgressDialog::beginCall() {
    ended_ = false;
    cancelled_ = false;
    return ++callId_;
}

void CallProgressDialog::showProgress(int callId, const QString& text) {
    if (callId != callId_ || cancelled_) return;
    stageLabel_->setText(text);
    emit progressShown(text);
}

void CallProgressDialog::callEnded(int callId) {
    if (callId != callId_) return;
    ended_ = true;
    emit callFinished();
    if (isVisible()) done(Accepted);
}

void CallProgressDialog::cancelCall() {
    cancelled_ = true;
    parts_.setStateText(QStringLiteral("待機中"));
    done(Rejected);
}

void CallProgressDialog::reject() { cancelCall(); }

void CallProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    cancelButton_->setFocus();
    // A call that ended before the window came up closes it as soon as its loop runs.
    if (ended_)
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) done(Accepted);
        });
}

}  // namespace mirview
