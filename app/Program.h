#pragma once
// Program start: creates every window once, in a fixed order, and connects the menu items and
// toolbar buttons of the main window to the commands of each part of the program. While the
// program is open, a timer calls the board by itself as often as the settings file says.

#include <chrono>
#include <memory>

#include "core/settings/Settings.h"

class QTimer;

namespace mirview {

class Composer;
class Prompter;
class DirectoryPicker;
class MainWindow;
class SetupWizard;
class MailAddresseeDialog;
class RoomMessageDialog;
class MailFormDialog;
class MemberListWindow;
class SettingsDialog;
class CallProgressDialog;
class CallConfirmDialog;
class PendingUploadDialog;
class BoardCall;

class Program {
public:
    // `minute` is the unit of the AutoCallMinutes setting: a minute, or less where a test waits.
    explicit Program(Prompter& prompter, std::chrono::milliseconds minute = std::chrono::minutes(1));
    ~Program();
    MainWindow& mainWindow() { return *mainWindow_; }
    // The live settings: what the settings dialog last showed or took, read by the composing
    // commands and the board call at the moment of use.
    Settings& liveSettings() { return live_; }
    SettingsDialog& settingsDialog() { return *settingsDialog_; }
    // Ticks once a minute; at each tick the program may call the board by itself.
    QTimer& callTimer() { return *callTimer_; }

private:
    void connectCommands();
    // Runs a composing command; no automatic call starts while it runs.
    void compose(void (Composer::*command)());
    // One tick of the call timer: reads AutoCallMinutes and, when that many minutes have passed
    // and the program is idle, runs the automatic call.
    void callWhenDue();
    // No dialog open, no composition running, no call running.
    bool idle() const;

    Prompter& prompter_;
    Settings live_;
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<DirectoryPicker> directoryPicker_;
    std::unique_ptr<SetupWizard> setupWizard_;
    std::unique_ptr<SettingsDialog> settingsDialog_;
    // The composing dialogs and their commands.
    std::unique_ptr<MailAddresseeDialog> mailAddresseeDialog_;
    std::unique_ptr<MailFormDialog> mailFormDialog_;
    std::unique_ptr<MemberListWindow> memberListWindow_;
    std::unique_ptr<RoomMessageDialog> roomMessageDialog_;
    std::unique_ptr<Composer> composer_;
    // The dialogs of a board call and the call itself.
    std::unique_ptr<CallConfirmDialog> callConfirmDialog_;
    std::unique_ptr<CallProgressDialog> callProgressDialog_;
    std::unique_ptr<PendingUploadDialog> pendingUploadDialog_;
    std::unique_ptr<BoardCall> boardCall_;
    bool composing_ = false;
    // Minutes counted since the last automatic call (or the start).
    int minutesWaited_ = 0;
    // Last, so that it stops before anything it calls is gone.
    std::unique_ptr<QTimer> callTimer_;
};

}  // namespace mirview
