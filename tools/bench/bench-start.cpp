// bench-start DATA_DIR: the program's start on DATA_DIR (as MIRVIEW_HOME), measured until the
// main window is on the screen with the tree filled; then it ends at once. Prints the seconds
// from entering main, the number of article rows in the tree, and the milliseconds that
// choosing the last article of the last room with articles takes until the viewer shows it. Every question is answered
// OK and no box opens, so the start runs through as it would for a user pressing Enter.

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "ui/common/OutlineModel.h"
#include "ui/common/Prompter.h"

namespace {

class AnswerEverything : public mirview::Prompter {
public:
    bool askOkCancel(QWidget*, const QString&, const QString&) override { return true; }
    void tell(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    }
    void reportError(QWidget*, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", text.toUtf8().constData());
    }
    std::optional<QString> chooseOpenFile(QWidget*, const mirview::FileChoice&) override { return std::nullopt; }
    std::optional<QFont> chooseFont(QWidget*, const QFont&) override { return std::nullopt; }
    int runDialog(QDialog&) override { return QDialog::Accepted; }
};

}  // namespace

int main(int argc, char* argv[]) {
    const auto start = std::chrono::steady_clock::now();
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-start DATA_DIR\n");
        return 2;
    }
    ::setenv("MIRVIEW_HOME", argv[1], 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    AnswerEverything prompter;
    mirview::Program program(prompter);
    mirview::MainWindow& window = program.mainWindow();
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QApplication::processEvents();

    const QAbstractItemModel* model = window.parts().tree->model();
    long articles = 0;
    for (int row = 0; row < model->rowCount(); ++row) articles += model->rowCount(model->index(row, 0));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Choosing an article shows it before the choice returns; an article near the end of a large
    // archive lies far into the file.
    QModelIndex last;
    for (int row = model->rowCount() - 1; row >= 0 && !last.isValid(); --row) {
        const QModelIndex room = model->index(row, 0);
        if (model->rowCount(room) > 0) last = model->index(model->rowCount(room) - 1, 0, room);
    }
    double chooseMs = 0;
    if (last.isValid()) {
        QTreeView* tree = window.parts().tree;
        tree->expand(last.parent());
        QApplication::processEvents();
        const auto before = std::chrono::steady_clock::now();
        tree->setCurrentIndex(last);
        chooseMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
        if (window.parts().viewer->toPlainText().isEmpty()) std::fprintf(stderr, "the chosen article shows nothing\n");
    }
    std::printf("%.4f %ld %.2f\n", seconds, articles, chooseMs);
    std::fflush(stdout);
    // The measurement ends with the window shown; tearing down a full tree is not part of it.
    std::_Exit(0);
}
