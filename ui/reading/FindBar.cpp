#include "ui/reading/FindBar.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/outline/ArticleSearch.h"
#include "ui/common/OutlineModel.h"
#include "ui/common/QtText.h"

namespace mirview {

namespace {

constexpr int kListRows = 5;

}  // namespace

// The articles found, one row each by its node text; a search that finds tens of thousands
// costs no item of its own for each.
class FoundArticlesModel : public QAbstractListModel {
public:
    FoundArticlesModel(const ArticleOutline& outline, QObject* parent)
        : QAbstractListModel(parent), outline_(outline) {}

    void setFound(const std::vector<NodeId>& found) {
        beginResetModel();
        found_ = found;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(found_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
        return toQt(outline_.node(found_[static_cast<std::size_t>(index.row())]).text);
    }

private:
    const ArticleOutline& outline_;
    std::vector<NodeId> found_;
};

FindBar::FindBar(MainWindowParts& parts, QWidget* parent) : QWidget(parent), parts_(parts) {
    setObjectName(QStringLiteral("FindBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("FindText"));
    field_->setAccessibleName(QStringLiteral("検索する文字列"));
    field_->setAccessibleDescription(QStringLiteral("題名、発信者、本文から探します"));
    field_->setPlaceholderText(QStringLiteral("検索"));
    row->addWidget(field_, 1);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("FindCount"));
    count_->setTextFormat(Qt::PlainText);
    count_->setAccessibleDescription(QStringLiteral("見つかった記事の数"));
    row->addWidget(count_);

    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("FindClose"));
    closeButton->setText(QStringLiteral("閉じる"));
    closeButton->setAccessibleName(closeButton->text());
    closeButton->setAccessibleDescription(QStringLiteral("検索を閉じる"));
    row->addWidget(closeButton);

    list_ = new QListView(this);
    listModel_ = new FoundArticlesModel(parts_.state.outline, this);
    list_->setModel(listModel_);
    list_->setObjectName(QStringLiteral("FindResults"));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAccessibleName(QStringLiteral("見つかった記事"));
    list_->setUniformItemSizes(true);
    list_->setMaximumHeight(list_->fontMetrics().height() * kListRows + 2 * list_->frameWidth() + 4);
    layout->addWidget(list_);

    setTabOrder(field_, list_);
    setTabOrder(list_, closeButton);

    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (matcher_ && searched_ == field_->text() && !found_.empty()) {
            step(1);
        } else {
            search();
        }
    });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!goingToRow_ && current.isValid()) goToRow(current.row());
    });
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::close);
    // Any article shown while a search stands is shown with its matches marked.
    connect(parts_.viewer, &QPlainTextEdit::textChanged, this, &FindBar::markMatches);
    // A reading fills the tree anew in one reset, a clear empties it: what was found is searched
    // again at once, so that no node of the old tree stays in the list. A node added on its own
    // is taken in once the adding is done.
    connect(parts_.model, &QAbstractItemModel::modelReset, this, &FindBar::searchAgain);
    connect(parts_.model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!matcher_ || searchPending_) return;
        searchPending_ = true;
        QTimer::singleShot(0, this, &FindBar::searchAgain);
    });
    hide();
}

void FindBar::open() {
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void FindBar::close() {
    hide();
    // Nothing found is kept behind the closed bar, so no reading searches again for it; F3 or
    // Ctrl+F searches the field's text afresh.
    matcher_.reset();
    found_.clear();
    fillList();
    parts_.viewer->setExtraSelections({});
    parts_.tree->setFocus(Qt::OtherFocusReason);
}

void FindBar::search() {
    searched_ = field_->text();
    found_.clear();
    matcher_.reset();
    QString bad;
    if (const std::optional<Bytes> pattern = toSjis(searched_, &bad)) {
        matcher_.emplace(*pattern);
        found_ = findArticles(parts_.state, *matcher_);
    }
    fillList();
    if (!found_.empty()) {
        goToRow(0);
    } else if (!bad.isEmpty()) {
        count_->setText(cannotEncodeMessage(QStringLiteral("検索する文字列"), bad));
    }
    markMatches();
}

void FindBar::step(int direction) {
    if (field_->text().isEmpty()) {
        open();
        return;
    }
    if (isHidden()) show();
    if (!matcher_ || searched_ != field_->text()) {
        search();
        return;
    }
    if (found_.empty()) return;
    const int rows = static_cast<int>(found_.size());
    const int current = currentRow();
    const int next = current < 0 ? (direction > 0 ? 0 : rows - 1) : ((current + direction) % rows + rows) % rows;
    goToRow(next);
}

void FindBar::fillList() {
    goingToRow_ = true;
    listModel_->setFound(found_);
    goingToRow_ = false;
    showCount();
}

int FindBar::currentRow() const {
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FindBar::setCurrentRow(int row) {
    goingToRow_ = true;
    list_->setCurrentIndex(listModel_->index(row));
    goingToRow_ = false;
}

void FindBar::showCount() {
    if (!matcher_ || matcher_->empty()) {
        count_->clear();
    } else if (found_.empty()) {
        count_->setText(QStringLiteral("見つかりません"));
    } else {
        const int current = currentRow();
        count_->setText(current < 0 ? QStringLiteral("%1 件").arg(found_.size())
                                    : QStringLiteral("%1 / %2 件").arg(current + 1).arg(found_.size()));
    }
}

void FindBar::goToRow(int row) {
    setCurrentRow(row);
    showCount();
    const NodeId node = found_[static_cast<std::size_t>(row)];
    QTreeView* tree = parts_.tree;
    const QModelIndex index = parts_.model->indexOf(node);
    tree->expand(index.parent());
    if (tree->currentIndex() == index) {
        markMatches();
    } else {
        // The tree shows the article as a click on it would, and the viewer's new text is marked.
        tree->setCurrentIndex(index);
    }
    tree->scrollTo(index);
}

void FindBar::markMatches() {
    QPlainTextEdit* viewer = parts_.viewer;
    QList<QTextEdit::ExtraSelection> marks;
    const NodeId node = parts_.selectedNode();
    if (!isHidden() && matcher_ && !matcher_->empty() && node != kNoNode &&
        parts_.state.outline.node(node).level == 2) {
        QTextCharFormat format;
        format.setBackground(viewer->palette().color(QPalette::Highlight));
        format.setForeground(viewer->palette().color(QPalette::HighlightedText));
        QTextDocument* document = viewer->document();
        int block = 0;
        // The viewer holds the article's lines, each decoded on its own, one block each.
        const ArticleText text = parts_.state.nodeText(node);
        for (const Bytes& line : text.lines()) {
            const QTextBlock shown = document->findBlockByNumber(block++);
            if (!shown.isValid()) break;
            for (std::size_t at = matcher_->find(line); at != TextMatcher::kNoMatch;
                 at = matcher_->find(line, at + matcher_->size())) {
                const auto before = static_cast<int>(toQt(std::string_view(line).substr(0, at)).size());
                const auto length = static_cast<int>(toQt(std::string_view(line).substr(at, matcher_->size())).size());
                QTextEdit::ExtraSelection mark;
                mark.cursor = QTextCursor(document);
                mark.cursor.setPosition(shown.position() + before);
                mark.cursor.setPosition(shown.position() + before + length, QTextCursor::KeepAnchor);
                mark.format = format;
                marks.push_back(mark);
            }
        }
    }
    viewer->setExtraSelections(marks);
    if (!marks.isEmpty()) {
        // The first match is scrolled into view; the viewer's own selection stays empty.
        QTextCursor first(viewer->document());
        first.setPosition(marks.front().cursor.selectionStart());
        viewer->setTextCursor(first);
        viewer->ensureCursorVisible();
    }
}

void FindBar::searchAgain() {
    searchPending_ = false;
    if (!matcher_) return;
    const int row = currentRow();
    const NodeId current =
        row >= 0 && static_cast<std::size_t>(row) < found_.size() ? found_[static_cast<std::size_t>(row)] : kNoNode;
    found_ = findArticles(parts_.state, *matcher_);
    fillList();
    // The article stepped to stays the current one when it is still in the tree; a cleared tree
    // has none of the old nodes, and the list is searched from its start again.
    const auto kept = std::find(found_.begin(), found_.end(), current);
    if (current != kNoNode && kept != found_.end() && parts_.selectedNode() == current) {
        setCurrentRow(static_cast<int>(kept - found_.begin()));
        showCount();
    }
}

}  // namespace mirview
