#pragma once
// Program start: creates every window once, in a fixed order, and connects the menu items and
// toolbar buttons of the main window to the commands of each part of the program.

#include <memory>

namespace mirview {

class Prompter;
class TForm1;

class Program {
public:
    explicit Program(Prompter& prompter);
    ~Program();
    TForm1& mainWindow() { return *form1_; }

private:
    void connectCommands();

    Prompter& prompter_;
    std::unique_ptr<TForm1> form1_;
};

}  // namespace mirview
