#pragma once
// The progress window of a board call: the stage of the call in a label, and a button to cancel
// it. The call's worker reports to it through queued calls on the window thread.

#include <QDialog>

class QLabel;
class QPushButton;

namespace mirview {

struct MainWindowParts;

class CallProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit CallProgressDialog(const MainWindowParts& parts, QWidget* parent = nullptr);

    // A new call begins: no end seen yet. Gives the call's id, which its reports carry; reports
    // of an earlier call still queued are ignored. The last progress text stays until replaced.
    int beginCall();
    void showProgress(int callId, const QString& text);
    // The worker has ended: the window closes with OK (at once, or as soon as it is shown).
    void callEnded(int callId);
    bool ended() const { return ended_; }

    // The cancel button's click: the call is to stop, the window closes with Cancel.
    void cancelCall();
    // Escape and the window manager's close ask for the same as the cancel button.
    void reject() override;

    QLabel* stageLabel() const { return stageLabel_; }
    QPushButton* cancelButton() const { return cancelButton_; }

signals:
    void progressShown(const QString& text);
    // The worker of the current call has ended, whether or not the window is shown.
    void callFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const MainWindowParts& parts_;
    QLabel* stageLabel_ = nullptr;  // the last progress text stays until the next call's first
    QPushButton* cancelButton_ = nullptr;
    int callId_ = 0;
    bool ended_ = false;
    bool cancelled_ = false;  // reports that were under way when the user cancelled are dropped
};

}  // namespace mirview
