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
    // No system menu, so no close box: the call ends by Button1 or by itself.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);
    resize(260, 110);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    o = new QLabel(Panel1);
    o->setObjectName(QStringLiteral("o"));
    o->setTextFormat(Qt::PlainText);
    o->setAlignment(Qt::AlignCenter);
    o->setWordWrap(true);
    // Read by its text, so each new progress text is announced as the label's name changes.
    o->setAccessibleDescription(QStringLiteral("コネクトの状況"));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(o);

    Button1 = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &CallProgressDialog::Button1Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    Button1->setFocus();
}

int CallProgressDialog::beginCall() {
    ended_ = false;
    cancelled_ = false;
    return ++callId_;
}

void CallProgressDialog::showProgress(int callId, const QString& text) {
    if (callId != callId_ || cancelled_) return;
    o->setText(text);
    emit progressShown(text);
}

void CallProgressDialog::callEnded(int callId) {
    if (callId != callId_) return;
    ended_ = true;
    if (isVisible()) done(Accepted);
}

void CallProgressDialog::Button1Click() {
    cancelled_ = true;
    parts_.setStateText(QStringLiteral("待機中"));
    done(Rejected);
}

void CallProgressDialog::reject() { Button1Click(); }

void CallProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Button1->setFocus();
    // A call that ended before the window came up closes it as soon as its loop runs.
    if (ended_)
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) done(Accepted);
        });
}

}  // namespace mirview
