// mirview: the desktop reader and writer for a packet-radio bulletin board.

#include <QApplication>
#include <QIcon>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "resources/Pictures.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtTranslations.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    mirview::installQtTranslations(application);
    QApplication::setApplicationName(QStringLiteral("mirview"));
    QApplication::setApplicationDisplayName(QStringLiteral("ミルカログビュワー"));
    QApplication::setWindowIcon(QIcon(mirview::pictures::programIcon()));

    mirview::QtPrompter prompter;
    mirview::Program program(prompter);
    program.mainWindow().show();
    return QApplication::exec();
}
