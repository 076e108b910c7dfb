// mirview-edit: a small Shift-JIS text editor, the default editor of mirview. It edits the one
// file named by its argument and ends when its window closes.

#include <QApplication>

#include "core/settings/SideFiles.h"
#include "tools/mirview-edit/EditWindow.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"
#include "ui/common/QtTranslations.h"

int main(int argc, char* argv[]) {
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
