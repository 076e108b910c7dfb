// mirview-edit: a small Shift-JIS text editor, the default editor of mirview. It edits the one
// file named by its argument and ends when its window closes.

#include <QApplication>

#include "core/settings/SideFiles.h"
#include "tools/common/ToolArguments.h"
#include "tools/mirview-edit/EditWindow.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"
#include "ui/common/QtTranslations.h"

namespace {

constexpr const char* kHelp =
    "Usage: mirview-edit [OPTION]... FILE\n"
    "Edit the Shift-JIS text file FILE (a new one when it is missing) in a window;\n"
    "save it with CR LF line ends, refusing text that code page 932 cannot hold.\n"
    "The font is the article viewer's font of mirview's settings.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status: 0 when the window closed, 1 if FILE could not be read,\n"
    "2 without one FILE.\n";

}  // namespace

int main(int argc, char* argv[]) {
    // Answered before any window, so that they work without a display.
    if (std::optional<int> status = mirview::answerHelpOrVersion(argc, argv, "mirview-edit", kHelp)) return *status;
    QApplication application(argc, argv);
    mirview::installQtTranslations(application);
    QApplication::setApplicationName(QStringLiteral("mirview-edit"));
    mirview::QtPrompter prompter;

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        prompter.reportError(nullptr, QStringLiteral("使い方: mirview-edit ファイル"));
        return 2;
    }
    const std::string programDir = mirview::chooseProgramDir(mirview::executableDir());
    mirview::EditWindow window(prompter, mirview::toPath(arguments.at(1)),
                               mirview::articleViewerFont(programDir + mirview::kSettingsFileName));
    if (!window.load()) return 1;
    window.show();
    return QApplication::exec();
}
