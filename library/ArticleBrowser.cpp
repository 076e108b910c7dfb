/*
 * Shows the article selected in the tree in the text view and keeps the related actions, the font
 * and the height of the tree panel in step with user input. Tree selection changes, clicks and key
 * presses lead to one display path, which a ready flag keeps from being entered again while it
 * runs. The display step recolours the text and fills the view, and the caller must restore the
 * colour afterwards. Events that have no signal connected here arrive through an event filter,
 * which sees them before the widget does.
 */
#include "library/ArticleBrowser.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPalette>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTreeView>
#include <algorithm>

#include "app/ProgramFont.h"
#include "app/Prompter.h"
#include "app/QtText.h"
#include "library/OutlineModel.h"
#include "settings/Cp932.h"
#include "settings/ProfileFile.h"

namespace mirview {

namespace {

// Counted in bytes, not characters: sixteen double-byte characters take 32 bytes, so fifteen of
// them, 30 bytes, are kept.
constexpr std::size_t kMaxFontNameBytes = 31;

// The stored font name holds at most 31 bytes; a double-byte character is never split.
Bytes cutFontName(const Bytes& name) { return cutSjis(name, kMaxFontNameBytes); }

}  // namespace

// Returns false and leaves the view untouched unless a level 2 node is selected. On true the text
// still has the hiding colour, so the caller has to call showViewText.
bool TDataDisplay::ShowArticle() {
    const NodeId node = parts_.selectedNode();
    if (node == kNoNode || parts_.state.outline.node(node).level != 2) return false;
    hideViewText();
    if (parts_.K3) parts_.K3->setEnabled(true);
    parts_.setStatus0(QStringLiteral("表示中"));
    // Each line is decoded on its own so that a broken character cannot swallow a line end.
    QString text;
    // A flag rather than a test for empty text, because an article may begin with an empty line,
    // whose line break must be kept.
    bool first = true;
    for (const Bytes& line : parts_.state.nodeText(node)) {
        if (!first) text += u'\n';
        text += toQt(line);
        first = false;
    }
    parts_.view->setPlainText(text);
    parts_.setStatus0(QStringLiteral("待機中"));
    if (parts_.SelectAllA1) parts_.SelectAllA1->setEnabled(true);
    return true;
}

void TDataDisplay::hideViewText() const {
    QPalette palette = parts_.view->palette();
    palette.setColor(QPalette::Text, palette.color(QPalette::Window));
    parts_.view->setPalette(palette);
}

void TDataDisplay::showViewText() const {
    QPalette palette = parts_.view->palette();
    palette.setColor(QPalette::Text, Qt::black);
    parts_.view->setPalette(palette);
}

ArticleBrowser::ArticleBrowser(MainParts& parts, QWidget* treePanel, QWidget* splitter, QObject* parent)
    : QObject(parent), parts_(parts), display_(parts), treePanel_(treePanel), splitter_(splitter) {
    // The sheet needs its model before this runs: setting a model gives a Qt view a new selection
    // model, and the connection below would stay with the old one.
    QTreeView* sheet = parts_.sheet;
    QPlainTextEdit* view = parts_.view;
    sheet->installEventFilter(this);
    sheet->viewport()->installEventFilter(this);
    // A key that moves the selection and a click on another node both arrive here.
    connect(sheet->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        pressMovedCurrent_ = true;
        sheetClick();
    });
    // A click on the node that is already current moves nothing, yet is a click.
    connect(sheet, &QAbstractItemView::clicked, this, [this] {
        if (!pressMovedCurrent_) sheetClick();
        pressMovedCurrent_ = false;
    });
    connect(sheet, &QAbstractItemView::doubleClicked, this, &ArticleBrowser::SheetDblClick);
    connect(view, &QPlainTextEdit::textChanged, this, &ArticleBrowser::ViewChange);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    if (splitter_) splitter_->installEventFilter(this);
}

int ArticleBrowser::nodeLevel(NodeId node) const { return node == kNoNode ? 0 : parts_.state.outline.node(node).level; }

// Level 0, which stands for no node, leaves K3 as it was; level 1 disables it and deeper levels
// enable it.
void ArticleBrowser::setK3ByLevel(NodeId node) {
    const int level = nodeLevel(node);
    if (level == 0 || !parts_.K3) return;
    parts_.K3->setEnabled(level > 1);
}

// Sets the flag and the text colour back even when nothing was displayed, so later clicks are
// still accepted.
void ArticleBrowser::ShowArticle() {
    display_.ShowArticle();
    displayReady_ = true;
    display_.showViewText();
}

void ArticleBrowser::sheetClick() {
    const NodeId node = parts_.selectedNode();
    if (displayReady_ && nodeLevel(node) == 2) {
        display_.hideViewText();
        // Cleared while the article is loaded, so a nested call takes the other branch;
        // ShowArticle sets it again.
        displayReady_ = false;
        ShowArticle();
        display_.showViewText();
    } else {
        setK3ByLevel(node);
    }
}

// Called from the event filter before the tree handles the key, so the selected node is still the
// one from before any move; a move then reaches sheetClick through currentChanged.
void ArticleBrowser::sheetKeyDown() {
    const NodeId node = parts_.selectedNode();
    if (displayReady_ && nodeLevel(node) == 2) {
        displayReady_ = false;
        ShowArticle();
    } else {
        setK3ByLevel(node);
    }
}

void ArticleBrowser::SheetDblClick() {
    if (nodeLevel(parts_.selectedNode()) == 2 && reply) reply();
}

void ArticleBrowser::ViewChange() {
    if (parts_.CopyC1) parts_.CopyC1->setEnabled(false);
}

void ArticleBrowser::ViewKeyDown() {
    if (parts_.CopyC1) parts_.CopyC1->setEnabled(false);
}

void ArticleBrowser::ViewMouseUp() {
    if (parts_.CopyC1) parts_.CopyC1->setEnabled(parts_.view->textCursor().hasSelection());
}

void ArticleBrowser::CopyC1Click() {
    parts_.view->setFocus();
    parts_.view->copy();
}

void ArticleBrowser::SelectAllA1Click() {
    parts_.view->setFocus();
    parts_.view->selectAll();
    // Set directly, since no mouse release follows this selection to run ViewMouseUp.
    if (parts_.CopyC1) parts_.CopyC1->setEnabled(true);
}

void ArticleBrowser::KF1Click() {
    const std::optional<QFont> chosen = parts_.prompter.chooseFont(parts_.window, programFont(parts_.fontName, parts_.fontSize));
    if (!chosen) return;
    QString bad;
    const std::optional<Bytes> sjis = toSjis(chosen->family(), &bad);
    if (!sjis) {
        parts_.prompter.tell(parts_.window, QStringLiteral("ミルカログビュワー"), cannotEncodeMessage(QStringLiteral("フォント名"), bad));
        return;
    }
    const Bytes name = cutFontName(*sjis);
    // pointSize() is -1 for a font sized in pixels; pointSizeF() is then -1 too, and the result
    // becomes 1.
    const int size = chosen->pointSize() > 0 ? chosen->pointSize() : std::max(1, qRound(chosen->pointSizeF()));
    // Taken from the cut bytes, so the font in use has the same name as the one stored. If saving
    // fails, the new font stays applied and the error is reported.
    parts_.fontName = toQt(name);
    parts_.fontSize = size;
    parts_.applyFont();
    try {
        const ProfileFile settings(parts_.state.settingsPath());
        settings.writeString("Font", "Name", name);
        settings.writeInteger("Font", "Size", size);
    } catch (const FileError& error) {
        parts_.prompter.reportError(parts_.window, QString::fromUtf8(error.what()));
    }
}

void ArticleBrowser::toolbClick() { parts_.showToolbar(!parts_.toolbarShown()); }

void ArticleBrowser::Panel4MouseDown() { dragging_ = true; }

void ArticleBrowser::Panel4MouseMove(int y) {
    if (dragging_) growTreePanel(y);
}

void ArticleBrowser::Panel4MouseUp(int y) {
    if (!dragging_) return;
    growTreePanel(y);
    dragging_ = false;
}

void ArticleBrowser::growTreePanel(int dy) {
    if (!treePanel_) return;
    // A fixed height is also the minimum height, so this reads back the last height set. From 200,
    // a dy of 5 gives 205 and a dy of -250 stops at 0.
    treePanel_->setFixedHeight(std::max(0, treePanel_->minimumHeight() + dy));
    // The bar sits under the panel: lay out now so that the next pointer position is taken
    // from where the bar has moved to.
    if (QWidget* holder = treePanel_->parentWidget(); holder && holder->layout()) holder->layout()->activate();
}

bool ArticleBrowser::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == parts_.sheet) {
        if (type == QEvent::KeyPress) sheetKeyDown();
    } else if (watched == parts_.sheet->viewport()) {
        // The filter runs before the tree handles the press, so a currentChanged from this press
        // sets the flag again before clicked tests it.
        if (type == QEvent::MouseButtonPress) pressMovedCurrent_ = false;
    } else if (watched == parts_.view) {
        if (type == QEvent::KeyPress) ViewKeyDown();
    } else if (watched == parts_.view->viewport()) {
        if (type == QEvent::MouseButtonRelease && !inViewRelease_) {
            // The selection is final only once the viewer has handled the release.
            inViewRelease_ = true;
            // This passes through the filter again; the flag lets that inner event go on to the
            // viewer. Returning true afterwards keeps the viewer from getting the release twice.
            QCoreApplication::sendEvent(watched, event);
            inViewRelease_ = false;
            ViewMouseUp();
            return true;
        }
    } else if (watched == splitter_) {
        if (type == QEvent::MouseButtonPress) {
            Panel4MouseDown();
        } else if (type == QEvent::MouseMove) {
            Panel4MouseMove(qRound(static_cast<QMouseEvent*>(event)->position().y()));
        } else if (type == QEvent::MouseButtonRelease) {
            Panel4MouseUp(qRound(static_cast<QMouseEvent*>(event)->position().y()));
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace mirview
