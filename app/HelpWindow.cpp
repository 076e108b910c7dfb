/*
 * Shows the bundled manual as read-only text in a window of its own. The text is loaded once, in
 * the constructor; MainWindow creates the window on first request and shows the same one again
 * later.
 */
#include "app/HelpWindow.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "ui/common/ProgramFont.h"

namespace mirview {

// Qt::Window makes this a separate top-level window even with a parent, which still owns and
// deletes it.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("ミルカログビュワーの使い方"));
    resize(620, 520);
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("HelpText"));
    text->setAccessibleName(QStringLiteral("使い方の説明"));
    text->setReadOnly(true);
    text->setFont(programFont(QStringLiteral("SYSTEM"), 10));
    text->setPlainText(manualText());
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("HelpClose"));
    // Without WA_DeleteOnClose, closing only hides the window, so the pointer MainWindow keeps
    // stays valid.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A window of its own, not a dialog: Escape closes it as it would close a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(close, 0, Qt::AlignRight);
}

QString HelpWindow::manualText() {
    QFile file(QStringLiteral(":/mirview/help/manual.txt"));
    // A resource that cannot be opened gives an empty string, and the window then opens blank.
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

}  // namespace mirview
