#pragma once
// The tree and the viewer at work: choosing an article shows it, the reply item follows the
// selection, copy and select-all, the font, the toolbar switch and the splitter bar.

#include <QObject>
#include <functional>

#include "library/MainParts.h"

class QWidget;

namespace mirview {

class ArticleBrowser : public QObject {
    Q_OBJECT
public:
    // `splitter` is the bar between the tree's panel and the viewer; `treePanel` the panel it resizes.
    ArticleBrowser(MainParts& parts, QWidget* treePanel, QWidget* splitter, QObject* parent = nullptr);

    // Runs the reply command; set by the composing commands.
    std::function<void()> reply;

    void ShowArticle();
    void sheetClick();
    void SheetDblClick();
    void CopyC1Click();
    void SelectAllA1Click();
    void KF1Click();
    void toolbClick();

private:
    MainParts& parts_;
    QWidget* treePanel_;
    QWidget* splitter_;
};

}  // namespace mirview
