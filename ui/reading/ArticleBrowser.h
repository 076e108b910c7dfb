#pragma once
// The tree and the viewer at work: choosing an article shows it, the reply item follows the
// selection, copy and select-all, the font and the toolbar switch.

#include <QColor>
#include <QObject>
#include <functional>

#include "ui/common/MainWindowParts.h"

class QEvent;

namespace mirview {

// Fills the viewer with the article of the node selected in the tree.
class ArticleView {
public:
    explicit ArticleView(MainWindowParts& parts) : parts_(parts) {}
    // Shows the selected node's article when it is one; leaves the viewer as it is otherwise.
    // Gives whether an article was shown.
    bool showArticle();

    // The viewer's text colour: hidden (the window's background) while it is being filled.
    void hideViewText() const;
    void showViewText() const;

private:
    MainWindowParts& parts_;
};

class ArticleBrowser : public QObject {
    Q_OBJECT
public:
    explicit ArticleBrowser(MainWindowParts& parts, QObject* parent = nullptr);

    // Runs the reply command; set by the composing commands.
    std::function<void()> reply;
    // Told of each article shown in the viewer.
    std::function<void(NodeId)> articleShown;

    void showArticle();
    void treeClicked();
    void treeKeyPressed();
    void treeDoubleClicked();
    void viewChanged();
    void viewKeyPressed();
    void viewMouseReleased();
    void copySelection();
    void selectAllText();
    void chooseFont();
    void toggleToolbar();

    bool displayReady() const { return displayReady_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableReplyByLevel(NodeId node);
    int nodeLevel(NodeId node) const;

    MainWindowParts& parts_;
    ArticleView articleView_;
    bool displayReady_ = true;
    // A mouse press that moved the tree's current node has already been shown as a click.
    bool pressMovedCurrent_ = false;
    bool inViewRelease_ = false;
};

}  // namespace mirview
