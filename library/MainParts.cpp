/*
 * Reaches the window's widgets through pointers that may be null: a setter skips what is not there
 * and a query falls back to a neutral answer such as kNoNode.
 */
#include "library/MainParts.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeView>

#include "app/ProgramFont.h"
#include "library/OutlineModel.h"

namespace mirview {

void MainParts::setStatus0(const QString& text) const {
    if (statusPanel0) statusPanel0->setText(text);
}

void MainParts::setStatus1(const QString& text) const {
    if (statusPanel1) statusPanel1->setText(text);
}

NodeId MainParts::selectedNode() const {
    if (!sheet || !model) return kNoNode;
    return model->nodeAt(sheet->currentIndex());
}

void MainParts::showToolbar(bool shown) const {
    if (toolbar) toolbar->setVisible(shown);
    if (toolb) toolb->setChecked(shown);
}

bool MainParts::toolbarShown() const {
    // isHidden rather than isVisible: a toolbar in a window not yet on screen still counts as
    // shown.
    if (toolbar) return !toolbar->isHidden();
    return toolb && toolb->isChecked();
}

void MainParts::applyFont() const {
    const QFont font = programFont(fontName, fontSize);
    if (sheet) sheet->setFont(font);
    if (view) view->setFont(font);
}

}  // namespace mirview
