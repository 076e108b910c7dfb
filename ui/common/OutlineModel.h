#pragma once
// The core outline shown through Qt's model/view: one column, a row per node.

#include <QAbstractItemModel>
#include <functional>

#include "core/outline/Outline.h"

namespace mirview {

class OutlineModel : public QAbstractItemModel, private OutlineObserver {
    Q_OBJECT
public:
    explicit OutlineModel(ArticleOutline& outline, QObject* parent = nullptr);
    ~OutlineModel() override;

    // What a screen reader says of a node beside its text; nothing when unset.
    std::function<QString(NodeId)> describeNode;

    NodeId nodeAt(const QModelIndex& index) const;
    QModelIndex indexOf(NodeId id) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void outlineAboutToInsert(NodeId parent, int row) override;
    void outlineInserted() override;
    void outlineAboutToReset() override;
    void outlineReset() override;

    ArticleOutline& outline_;
};

}  // namespace mirview
