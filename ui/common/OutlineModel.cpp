/*
 * Presents the outline to Qt views without keeping a copy: each query reads the outline, and the
 * observer calls become Qt's insert and reset signals. nodeAt and indexOf translate between
 * indexes and node ids, and the other methods build on them. The outline must outlive the model,
 * whose destructor still detaches from it.
 */
#include "ui/common/OutlineModel.h"

#include "ui/common/QtText.h"

namespace mirview {

OutlineModel::OutlineModel(ArticleOutline& outline, QObject* parent) : QAbstractItemModel(parent), outline_(outline) {
    outline_.setObserver(this);
}

OutlineModel::~OutlineModel() { outline_.setObserver(nullptr); }

// An index carries its node id; the invisible root is the invalid index.
NodeId OutlineModel::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<NodeId>(index.internalId()) : kNoNode;
}

QModelIndex OutlineModel::indexOf(NodeId id) const {
    // Valid ids run from 0 to size() - 1; any other gives the invalid index, which stands for the
    // root.
    if (id == kNoNode || id < 0 || static_cast<std::size_t>(id) >= outline_.size()) return {};
    // The node knows its own row, so no search among its siblings is needed.
    return createIndex(outline_.node(id).row, 0, static_cast<quintptr>(id));
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    const NodeId parentId = nodeAt(parent);
    const std::vector<NodeId>& children = parentId == kNoNode ? outline_.topLevel() : outline_.node(parentId).children;
    if (static_cast<std::size_t>(row) >= children.size()) return {};
    // For a parent with children {4, 9}, row 1 gives an index carrying id 9, and row 2 was already
    // turned away above.
    return createIndex(row, 0, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

QModelIndex OutlineModel::parent(const QModelIndex& child) const {
    const NodeId id = nodeAt(child);
    if (id == kNoNode) return {};
    return indexOf(outline_.node(id).parent);
}

int OutlineModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children. The invalid root index has column -1 and passes this test.
    if (parent.column() > 0) return 0;
    const NodeId id = nodeAt(parent);
    return static_cast<int>(id == kNoNode ? outline_.topLevel().size() : outline_.node(id).children.size());
}

int OutlineModel::columnCount(const QModelIndex&) const { return 1; }

QVariant OutlineModel::data(const QModelIndex& index, int role) const {
    const NodeId id = nodeAt(index);
    if (id == kNoNode) return {};
    // No tool tip: a tool tip takes text that looks like markup as rich text, and node texts
    // come from the board.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return toQt(outline_.node(id).text);
    // Calling an empty std::function would throw, hence the test.
    if (role == Qt::AccessibleDescriptionRole && describeNode) return describeNode(id);
    return {};
}

// Qt must hear of the insertion before the row count changes and again afterwards. First and last
// are the same row because nodes arrive one at a time.
void OutlineModel::outlineAboutToInsert(NodeId parent, int row) { beginInsertRows(indexOf(parent), row, row); }
void OutlineModel::outlineInserted() { endInsertRows(); }
// A reset makes all earlier indexes invalid, so views lose their selection and expanded branches.
void OutlineModel::outlineAboutToReset() { beginResetModel(); }
void OutlineModel::outlineReset() { endResetModel(); }

}  // namespace mirview
