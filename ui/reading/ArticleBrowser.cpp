/*
 * Turns mouse and key input on the tree and the viewer into shown articles and enabled or disabled
 * menu items. Signals and an event filter lead to the handlers here; for a node of level 2 these
 * have ArticleView fill the viewer, then report the article through articleShown. displayReady_ is
 * false while that goes on, and the text is coloured like its background until the filling is
 * over. The chosen font is applied and saved here too.
 */
#include "ui/reading/ArticleBrowser.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTreeView>
#include <algorithm>

#include "core/settings/Settings.h"
#include "core/text/Cp932.h"
#include "ui/common/OutlineModel.h"
#include "ui/common/ProgramFont.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"

namespace mirview {

namespace {

constexpr std::size_t kMaxFontNameBytes = 31;

// The stored font name holds at most 31 bytes; a double-byte character is never split.
Bytes cutFontName(const Bytes& name) { return cutSjis(name, kMaxFontNameBytes); }

}  // namespace

// Only a node of level 2 is an article; for no node or another level nothing is touched. The text
// is still hidden on return, so the caller has to call showViewText.
bool ArticleView::showArticle() {
    const NodeId node = parts_.selectedNode();
    if (node == kNoNode || parts_.state.outline.node(node).level != 2) return false;
    hideViewText();
    if (parts_.replyAction) parts_.replyAction->setEnabled(true);
    parts_.setStateText(QStringLiteral("表示中"));
    // Each line is decoded on its own so that a broken character cannot swallow a line end.
    const ArticleText article = parts_.state.nodeText(node);
    QString text;
    bool first = true;
    for (const Bytes& line : article.lines()) {
        if (!first) text += u'\n';
        text += toQt(line);
        first = false;
    }
    // A text whose file changed or vanished is not shown: the viewer says so instead.
    if (!article.ok()) text = QString::fromUtf8(article.error());
    // Lines are joined without a final line end, so "a" and "b" become two blocks and block n is
    // line n, which FindBar::markMatches counts on. Setting the text also emits textChanged, which
    // runs viewChanged.
    parts_.viewer->setPlainText(text);
    parts_.setStateText(QStringLiteral("待機中"));
    if (parts_.selectAllAction) parts_.selectAllAction->setEnabled(true);
    return true;
}

void ArticleView::hideViewText() const {
    QPalette palette = parts_.viewer->palette();
    palette.setColor(QPalette::Text, palette.color(QPalette::Window));
    parts_.viewer->setPalette(palette);
}

void ArticleView::showViewText() const {
    QPalette palette = parts_.viewer->palette();
    palette.setColor(QPalette::Text, Qt::black);
    parts_.viewer->setPalette(palette);
}

ArticleBrowser::ArticleBrowser(MainWindowParts& parts, QObject* parent)
    : QObject(parent), parts_(parts), articleView_(parts) {
    // The tree must have its model by now: setModel gives a view a new selection model, and the
    // connection to currentChanged would stay with the old one.
    QTreeView* tree = parts_.tree;
    QPlainTextEdit* view = parts_.viewer;
    // Key events reach the widget itself, mouse events its viewport, so both are watched.
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    // A key that moves the selection and a click on another node both arrive here.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        pressMovedCurrent_ = true;
        treeClicked();
    });
    // A click on the node that is already current moves nothing, yet is a click.
    connect(tree, &QAbstractItemView::clicked, this, [this] {
        if (!pressMovedCurrent_) treeClicked();
        pressMovedCurrent_ = false;
    });
    connect(tree, &QAbstractItemView::doubleClicked, this, &ArticleBrowser::treeDoubleClicked);
    connect(view, &QPlainTextEdit::textChanged, this, &ArticleBrowser::viewChanged);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

int ArticleBrowser::nodeLevel(NodeId node) const { return node == kNoNode ? 0 : parts_.state.outline.node(node).level; }

// Level 1 disables the reply item and deeper levels enable it; with no node selected (level 0) it
// stays as it was.
void ArticleBrowser::enableReplyByLevel(NodeId node) {
    const int level = nodeLevel(node);
    if (level == 0 || !parts_.replyAction) return;
    parts_.replyAction->setEnabled(level > 1);
}

// The colour and displayReady_ are restored even when no article was shown, so the text cannot
// stay hidden. articleShown is called only for an article that was shown.
void ArticleBrowser::showArticle() {
    if (articleView_.showArticle() && articleShown) articleShown(parts_.selectedNode());
    displayReady_ = true;
    articleView_.showViewText();
}

// A call that arrives while an article is being filled in finds displayReady_ false and only
// updates the reply item.
void ArticleBrowser::treeClicked() {
    const NodeId node = parts_.selectedNode();
    if (displayReady_ && nodeLevel(node) == 2) {
        articleView_.hideViewText();
        displayReady_ = false;
        showArticle();
        articleView_.showViewText();
    } else {
        enableReplyByLevel(node);
    }
}

// Runs from the event filter before the tree handles the key, so the node here is the one selected
// before any move. The node moved to is shown through currentChanged.
void ArticleBrowser::treeKeyPressed() {
    const NodeId node = parts_.selectedNode();
    if (displayReady_ && nodeLevel(node) == 2) {
        displayReady_ = false;
        showArticle();
    } else {
        enableReplyByLevel(node);
    }
}

void ArticleBrowser::treeDoubleClicked() {
    if (nodeLevel(parts_.selectedNode()) == 2 && reply) reply();
}

void ArticleBrowser::viewChanged() {
    if (parts_.copyAction) parts_.copyAction->setEnabled(false);
}

void ArticleBrowser::viewKeyPressed() {
    if (parts_.copyAction) parts_.copyAction->setEnabled(false);
}

void ArticleBrowser::viewMouseReleased() {
    if (parts_.copyAction) parts_.copyAction->setEnabled(parts_.viewer->textCursor().hasSelection());
}

void ArticleBrowser::copySelection() {
    parts_.viewer->setFocus();
    parts_.viewer->copy();
}

void ArticleBrowser::selectAllText() {
    parts_.viewer->setFocus();
    parts_.viewer->selectAll();
    // Selecting by program brings no mouse release, so viewMouseReleased does not run and the copy
    // item is enabled here.
    if (parts_.copyAction) parts_.copyAction->setEnabled(true);
}

void ArticleBrowser::chooseFont() {
    const std::optional<QFont> chosen =
        parts_.prompter.chooseFont(parts_.window, programFont(parts_.fontName, parts_.fontSize));
    if (!chosen) return;
    QString bad;
    // The name is converted before anything changes, so a name that cannot be stored leaves the
    // current font in use.
    const std::optional<Bytes> sjis = toSjis(chosen->family(), &bad);
    if (!sjis) {
        parts_.prompter.tell(parts_.window, QStringLiteral("ミルカログビュワー"),
                             cannotEncodeMessage(QStringLiteral("フォント名"), bad));
        return;
    }
    // The cut name is both applied and saved, so the font in use matches the stored one. Sixteen
    // double-byte characters (32 bytes) are cut to fifteen (30 bytes).
    const Bytes name = cutFontName(*sjis);
    // A font sized in pixels gives -1 for both point sizes, which ends as 1 here.
    const int size = chosen->pointSize() > 0 ? chosen->pointSize() : std::max(1, qRound(chosen->pointSizeF()));
    parts_.fontName = toQt(name);
    parts_.fontSize = size;
    parts_.applyFont();
    try {
        // Only the two font keys are written. The font is already applied, so after a failed write
        // it stays in use and the error is reported.
        Settings font;
        font.fontName = name;
        font.fontSize = size;
        SettingsFile(parts_.state.settingsPath()).write(font, {SettingKey::FontName, SettingKey::FontSize});
    } catch (const FileError& error) {
        parts_.prompter.reportError(parts_.window, QString::fromUtf8(error.what()));
    }
}

void ArticleBrowser::toggleToolbar() { parts_.showToolbar(!parts_.toolbarShown()); }

bool ArticleBrowser::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == parts_.tree) {
        if (type == QEvent::KeyPress) treeKeyPressed();
    } else if (watched == parts_.tree->viewport()) {
        // The filter sees the press before the tree does, so the flag starts false and turns true
        // only if this press moves the current node. Without the reset, a move by key would leave
        // it true and the next click on the current node would be ignored.
        if (type == QEvent::MouseButtonPress) pressMovedCurrent_ = false;
    } else if (watched == parts_.viewer) {
        if (type == QEvent::KeyPress) viewKeyPressed();
    } else if (watched == parts_.viewer->viewport()) {
        if (type == QEvent::MouseButtonRelease && !inViewRelease_) {
            // The selection is final only once the viewer has handled the release.
            inViewRelease_ = true;
            // Sending the event again comes back through this filter; inViewRelease_ lets that
            // second pass through to the viewer. Returning true afterwards keeps the viewer from
            // handling the same release twice.
            QCoreApplication::sendEvent(watched, event);
            inViewRelease_ = false;
            viewMouseReleased();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace mirview
