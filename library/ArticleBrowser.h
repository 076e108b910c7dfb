#pragma once
// The tree and the viewer at work: choosing an article shows it, the reply item follows the
// selection, copy and select-all, the font, the toolbar switch and the splitter bar.

#include <QColor>
#include <QObject>
#include <functional>

#include "library/MainParts.h"

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace mirview {

// Fills the viewer with the article of the node selected in the tree.
class TDataDisplay {
public:
    explicit TDataDisplay(MainParts& parts) : parts_(parts) {}
    // Shows the selected node's article when it is one; leaves the viewer as it is otherwise.
    // Gives whether an article was shown.
    bool ShowArticle();

    // The viewer's text colour: hidden (the window's background) while it is being filled.
    void hideViewText() const;
    void showViewText() const;

private:
    MainParts& parts_;
};

class ArticleBrowser : public QObject {
    Q_OBJECT
public:
    // `splitter` is the bar between the tree's panel and the viewer; `treePanel` the panel it resizes.
    ArticleBrowser(MainParts& parts, QWidget* treePanel, QWidget* splitter, QObject* parent = nullptr);

    // Runs the reply command; set by the composing commands.
    std::function<void()> reply;

    void ShowArticle();
    void sheetClick();
    void sheetKeyDown();
    void SheetDblClick();
    void ViewChange();
    void ViewKeyDown();
    void ViewMouseUp();
    void CopyC1Click();
    void SelectAllA1Click();
    void KF1Click();
    void toolbClick();
    void Panel4MouseDown();
    void Panel4MouseMove(int y);
    void Panel4MouseUp(int y);

    bool displayReady() const { return displayReady_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setK3ByLevel(NodeId node);
    int nodeLevel(NodeId node) const;
    void growTreePanel(int dy);

    MainParts& parts_;
    TDataDisplay display_;
    QWidget* treePanel_;
    QWidget* splitter_;
    bool displayReady_ = true;
    bool dragging_ = false;
    // A mouse press that moved the tree's current node has already been shown as a click.
    bool pressMovedCurrent_ = false;
    bool inViewRelease_ = false;
};

}  // namespace mirview
