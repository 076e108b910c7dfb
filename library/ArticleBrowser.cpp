#include "library/ArticleBrowser.h"

namespace mirview {

ArticleBrowser::ArticleBrowser(MainParts& parts, QWidget* treePanel, QWidget* splitter, QObject* parent)
    : QObject(parent), parts_(parts), treePanel_(treePanel), splitter_(splitter) {}

void ArticleBrowser::ShowArticle() {}
void ArticleBrowser::sheetClick() {}
void ArticleBrowser::SheetDblClick() {}
void ArticleBrowser::CopyC1Click() {}
void ArticleBrowser::SelectAllA1Click() {}
void ArticleBrowser::KF1Click() {}
void ArticleBrowser::toolbClick() { parts_.showToolbar(!parts_.toolbarShown()); }

}  // namespace mirview
