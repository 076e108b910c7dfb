/*
 * Small operations on the main window's widgets, each of which passes over a widget pointer that
 * is null, so a partly filled struct can be used.
 */
#include "ui/common/MainWindowParts.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeView>

#include "ui/common/OutlineModel.h"
#include "ui/common/ProgramFont.h"

namespace mirview {

void MainWindowParts::setStateText(const QString& text) const {
    if (stateLabel) stateLabel->setText(text);
}

void MainWindowParts::setFileText(const QString& text) const {
    if (fileLabel) fileLabel->setText(text);
}

NodeId MainWindowParts::selectedNode() const {
    if (!tree || !model) return kNoNode;
    return model->nodeAt(tree->currentIndex());
}

void MainWindowParts::showToolbar(bool shown) const {
    if (toolbar) toolbar->setVisible(shown);
    // setChecked emits toggled but not triggered, so a command connected to triggered does not run
    // again.
    if (toolbarAction) toolbarAction->setChecked(shown);
}

bool MainWindowParts::toolbarShown() const {
    // isVisible() would also be false while the main window itself is hidden; isHidden() tells
    // only about the toolbar.
    if (toolbar) return !toolbar->isHidden();
    return toolbarAction && toolbarAction->isChecked();
}

void MainWindowParts::applyFont() const {
    const QFont font = programFont(fontName, fontSize);
    if (tree) tree->setFont(font);
    if (viewer) viewer->setFont(font);
}

}  // namespace mirview
