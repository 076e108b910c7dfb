#pragma once
// Program start: creates every window once, in a fixed order, and connects the menu items and
// toolbar buttons of the main window to the commands of each part of the program.

#include <memory>

#include "core/settings/Settings.h"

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
    explicit Program(Prompter& prompter);
    ~Program();
    MainWindow& mainWindow() { return *mainWindow_; }
    // The live settings: what the settings dialog last showed or took, read by the composing
    // commands and the board call at the moment of use.
    Settings& liveSettings() { return live_; }
    SettingsDialog& settingsDialog() { return *settingsDialog_; }

private:
    void connectCommands();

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
};

}  // namespace mirview
