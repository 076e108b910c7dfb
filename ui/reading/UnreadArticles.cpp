#include "ui/reading/UnreadArticles.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

#include "ui/common/OutlineModel.h"

namespace mirview {

namespace {

constexpr int kSaveDelayMs = 5000;

}  // namespace

UnreadDelegate::UnreadDelegate(const UnreadArticles& unread, const OutlineModel& model, QObject* parent)
    : QStyledItemDelegate(parent), unread_(unread), model_(model) {}

void UnreadDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const NodeId node = model_.nodeAt(index);
    if (node == kNoNode) return;
    if (unread_.isUnread(node)) {
        option->font.setBold(true);
        option->fontMetrics = QFontMetrics(option->font);
    } else if (const int count = unread_.unreadCount(node); count > 0) {
        option->text += QStringLiteral("  (%1)").arg(count);
    }
}

UnreadArticles::UnreadArticles(MainWindowParts& parts, QObject* parent)
    : QObject(parent), parts_(parts), viewer_(parts.viewer) {
    OutlineModel* model = parts_.model;
    model_ = model;
    parts_.tree->setItemDelegate(new UnreadDelegate(*this, *model, parts_.tree));
    model->describeNode = [this](NodeId node) {
        if (isUnread(node)) return QStringLiteral("未読");
        const int count = unreadCount(node);
        return count > 0 ? QStringLiteral("未読 %1件").arg(count) : QString();
    };
    connect(model, &QAbstractItemModel::modelReset, this, &UnreadArticles::recount);
    connect(model, &QAbstractItemModel::rowsInserted, this, &UnreadArticles::countInserted);
    viewer_->installEventFilter(this);
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kSaveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &UnreadArticles::saveMarks);
    recount();
}

// Only the marks and their path are used here: the window's parts may be gone already.
UnreadArticles::~UnreadArticles() {
    if (model_) model_->describeNode = nullptr;
    saveMarks();
}

void UnreadArticles::loadMarks() {
    markPath_ = parts_.state.programDir + kReadMarkFileName;
    marks_.load(markPath_);
    recount();
}

bool UnreadArticles::saveMarks() {
    saveTimer_.stop();
    if (markPath_.empty() || !marks_.unsaved()) return true;
    try {
        marks_.save(markPath_);
        return true;
    } catch (const FileError&) {
        // The marks stay and the next save tries again; at worst what this run read is new
        // again at the next start.
        return false;
    }
}

bool UnreadArticles::isUnread(NodeId node) const {
    if (node < 0 || static_cast<std::size_t>(node) >= read_.size()) return false;
    return parts_.state.outline.node(node).level == 2 && !read_[static_cast<std::size_t>(node)];
}

int UnreadArticles::unreadCount(NodeId topNode) const {
    if (topNode < 0 || static_cast<std::size_t>(topNode) >= unreadBelow_.size()) return 0;
    return unreadBelow_[static_cast<std::size_t>(topNode)];
}

void UnreadArticles::countNode(NodeId node) {
    const ArticleOutline& outline = parts_.state.outline;
    const OutlineNode& article = outline.node(node);
    if (article.level != 2) return;
    const bool read = marks_.contains(article.text);
    read_[static_cast<std::size_t>(node)] = read;
    if (read) return;
    ++unreadBelow_[static_cast<std::size_t>(article.parent)];
    ++totalUnread_;
}

void UnreadArticles::recount() {
    const bool hadUnread = totalUnread_ > 0;
    const ArticleOutline& outline = parts_.state.outline;
    read_.assign(outline.size(), 1);
    unreadBelow_.assign(outline.size(), 0);
    totalUnread_ = 0;
    for (const NodeId top : outline.topLevel()) {
        const std::vector<NodeId>& articles = outline.node(top).children;
        if (marks_.size() == 0) {
            // Nothing read yet: every article is unread, and no node needs to be looked at.
            for (const NodeId article : articles) read_[static_cast<std::size_t>(article)] = 0;
            unreadBelow_[static_cast<std::size_t>(top)] = static_cast<int>(articles.size());
            totalUnread_ += static_cast<int>(articles.size());
            continue;
        }
        for (const NodeId article : articles) countNode(article);
    }
    tellCountsChanged(hadUnread);
}

void UnreadArticles::countInserted(const QModelIndex& parent, int first, int last) {
    const bool hadUnread = totalUnread_ > 0;
    const ArticleOutline& outline = parts_.state.outline;
    read_.resize(outline.size(), 1);
    unreadBelow_.resize(outline.size(), 0);
    const NodeId parentNode = parts_.model->nodeAt(parent);
    if (parentNode == kNoNode) return;
    const std::vector<NodeId>& children = outline.node(parentNode).children;
    for (int row = first; row <= last && static_cast<std::size_t>(row) < children.size(); ++row)
        countNode(children[static_cast<std::size_t>(row)]);
    tellCountsChanged(hadUnread);
}

void UnreadArticles::markShown(NodeId node) {
    if (!isUnread(node)) return;
    const bool hadUnread = totalUnread_ > 0;
    const ArticleOutline& outline = parts_.state.outline;
    const OutlineNode& article = outline.node(node);
    marks_.mark(article.text);
    // A capture read twice files its articles twice, under the same room.
    for (const NodeId sibling : outline.node(article.parent).children) {
        if (!isUnread(sibling) || outline.node(sibling).text != article.text) continue;
        read_[static_cast<std::size_t>(sibling)] = 1;
        --unreadBelow_[static_cast<std::size_t>(article.parent)];
        --totalUnread_;
    }
    tellCountsChanged(hadUnread);
    saveTimer_.start();
}

void UnreadArticles::tellCountsChanged(bool hadUnread) {
    parts_.tree->viewport()->update();
    if (hadUnread != (totalUnread_ > 0)) emit anyUnreadChanged(totalUnread_ > 0);
}

NodeId UnreadArticles::nextUnread() const {
    const ArticleOutline& outline = parts_.state.outline;
    const std::vector<NodeId>& tops = outline.topLevel();
    if (tops.empty() || totalUnread_ == 0) return kNoNode;
    // Where the search starts: after the chosen article, or at the first article of the chosen
    // mail or room node, or at the top.
    std::size_t startTop = 0;
    std::size_t startRow = 0;
    if (const NodeId chosen = parts_.selectedNode(); chosen != kNoNode) {
        const OutlineNode& node = outline.node(chosen);
        if (node.level == 2) {
            startTop = static_cast<std::size_t>(outline.node(node.parent).row);
            startRow = static_cast<std::size_t>(node.row) + 1;
        } else {
            startTop = static_cast<std::size_t>(node.row);
        }
    }
    // Once round: the rest of the starting node, the nodes after it, those before it, and the
    // starting node's articles before the start.
    for (std::size_t step = 0; step <= tops.size(); ++step) {
        const NodeId top = tops[(startTop + step) % tops.size()];
        if (unreadCount(top) == 0) continue;
        const std::vector<NodeId>& articles = outline.node(top).children;
        const std::size_t from = step == 0 ? startRow : 0;
        const std::size_t to = step == tops.size() ? std::min(startRow, articles.size()) : articles.size();
        for (std::size_t row = from; row < to; ++row)
            if (isUnread(articles[row])) return articles[row];
    }
    return kNoNode;
}

bool UnreadArticles::goToNextUnread() {
    const NodeId next = nextUnread();
    if (next == kNoNode) return false;
    QTreeView* tree = parts_.tree;
    const QModelIndex index = parts_.model->indexOf(next);
    tree->expand(index.parent());
    // Choosing it shows it, as a key or a click does.
    tree->setCurrentIndex(index);
    tree->scrollTo(index);
    return true;
}

bool UnreadArticles::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewer_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) return QObject::eventFilter(watched, event);
    QScrollBar* bar = viewer_->verticalScrollBar();
    if (bar->value() < bar->maximum())
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    else
        goToNextUnread();
    return true;
}

}  // namespace mirview
