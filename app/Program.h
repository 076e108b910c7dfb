#pragma once
// Program start: creates every window once, in a fixed order, and connects the menu items and
// toolbar buttons of the main window to the commands of each part of the program.

#include <memory>

namespace mirview {

class Composer;
class LiveSettings;
class Prompter;
class TDirSelDig;
class TForm1;
class TForm9;
class TBtnBottomDlg;
class TBtnBottomDlg1;
class TForm6;
class TForm7;
class TSetUp;
class TInfoTerm;
class TOKBottomDlg;
class TOKBottomDlg1;
class UnreadCall;

class Program {
public:
    explicit Program(Prompter& prompter);
    ~Program();
    TForm1& mainWindow() { return *form1_; }
    // The settings dialog's live fields, read by the composing commands and the board call.
    LiveSettings& liveSettings();
    TSetUp& setUp() { return *setUp_; }

private:
    void connectCommands();

    Prompter& prompter_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TDirSelDig> dirSelDig_;
    std::unique_ptr<TForm9> form9_;
    std::unique_ptr<TSetUp> setUp_;
    // The composing dialogs and their commands.
    std::unique_ptr<TBtnBottomDlg> btnBottomDlg_;
    std::unique_ptr<TForm6> form6_;
    std::unique_ptr<TForm7> form7_;
    std::unique_ptr<TBtnBottomDlg1> btnBottomDlg1_;
    std::unique_ptr<Composer> composer_;
    // The dialogs of a board call and the call itself.
    std::unique_ptr<TOKBottomDlg> okBottomDlg_;
    std::unique_ptr<TInfoTerm> infoTerm_;
    std::unique_ptr<TOKBottomDlg1> okBottomDlg1_;
    std::unique_ptr<UnreadCall> unreadCall_;
};

}  // namespace mirview
