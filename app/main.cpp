// mirview: the desktop reader and writer for a packet-radio bulletin board.

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QIcon>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "resources/Pictures.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtTranslations.h"

namespace {

// Options that are not handled here, such as Qt's own, are only mentioned in this text;
// QApplication takes them from argv later.
constexpr const char* kHelp =
    "Usage: mirview [OPTION]...\n"
    "Read and write the articles of a packet-radio bulletin board (RBBS) reached\n"
    "through a TNC on a serial port, in a window. The program directory is\n"
    "$MIRVIEW_HOME when set, else the executable's directory when it is writable,\n"
    "else ~/.local/share/mirview/.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Qt's own options (-platform, -style, ...) are taken as well.\n";

// --help and --version are answered before any window, so that they work without a display.
bool answeredHelpOrVersion(int argc, char* argv[]) {
    // Starts at 1, past the program's own name. The first match decides: "--version --help" prints
    // only the version. Other arguments are passed over and stay in argv for QApplication.
    for (int i = 1; i < argc; ++i) {
        // A bare "--" ends the search, so "mirview -- --help" goes on to open the window.
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("mirview (mirview) " MIRVIEW_VERSION
                       "\nPart of mirview, the reader and writer for a packet-radio bulletin board.\n",
                       stdout);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (answeredHelpOrVersion(argc, argv)) return 0;
    QApplication application(argc, argv);
    // Widgets look up their texts while they are built, so this comes before Program creates its
    // windows.
    mirview::installQtTranslations(application);
    QApplication::setApplicationName(QStringLiteral("mirview"));
    QApplication::setApplicationDisplayName(QStringLiteral("ミルカログビュワー"));
    QApplication::setWindowIcon(QIcon(mirview::pictures::programIcon()));

    // Program keeps a reference to the prompter, so the prompter is declared first. Locals go in
    // reverse order: the windows, then the prompter, then QApplication, which must outlive every
    // widget.
    mirview::QtPrompter prompter;
    mirview::Program program(prompter);
    program.mainWindow().show();
    return QApplication::exec();
}
