/*
 * Presents the children of one hidden set item, rows_, as a flat two-column list with at most one
 * selected row. A received working set enters through AddItems, which detaches its children and
 * passes them to MergeChildRows; the MergeRows callbacks turn each step into the matching Qt model
 * signals. The selection is a raw pointer into rows_, so it has to be cleared before its item is
 * destroyed, which Leaving and Clear take care of.
 */
#include "tablemodel.h"

#include <QDebug>

#include "childmerge.h"

TableModel::TableModel(QObject* parent) : QAbstractListModel(parent) {}

TableModel::~TableModel() = default;

int TableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of the list, and rows have no children here.
    return parent.isValid() ? 0 : rows_.childCount();
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        qDebug() << "invalid index" << index.row() << index.column();
        return QVariant();
    }
    const MirelServerItem* item = rows_.child(index.row());
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return item->data(index.column());
    case Qt::DecorationRole: return item->active;
    default: return QVariant();
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return NameDescHeader(section, orientation, role);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TableModel::SetSelectedItem(int row)
{
    // Keeping the item and not its row number lets the selection stay on the same configuration
    // when rows above it go.
    if (MirelServerItem* item = rows_.child(row))
        selected_ = item;
}

MSIVerdict TableModel::CanDeleteConfig() const
{
    if (!selected_)
        return MV_NOTHING_SELECTED;
    return selected_->active ? MV_ACTIVE_CONFIG : MV_ALLOWED;
}

// Shares the deletion check because both commands refuse exactly the active configuration.
MSIVerdict TableModel::CanSetActive() const { return CanDeleteConfig(); }
MSIVerdict TableModel::CanCopyToRep() const { return selected_ ? MV_ALLOWED : MV_NOTHING_SELECTED; }
QString TableModel::GetSelectedItemName() const { return selected_ ? selected_->Name() : QString(); }
QString TableModel::GetSelectedItemDesc() const { return selected_ ? selected_->Description() : QString(); }
_GUID TableModel::GetSelectedConfigGUID() const { return selected_ ? selected_->guid : _GUID{}; }

// Returns 0 on success; 1 means nothing is selected and out is left as it was.
int TableModel::GetSelectedItemFullDetails(MSIDetails& out) const
{
    if (!selected_)
        return 1;
    out = selected_->Details();
    return 0;
}

MSIFind TableModel::Find(const MirelServerItem& received, int& row)
{
    // The flag is dropped here, so a caller that needs views to repaint must emit dataChanged
    // itself.
    bool changed = false;
    return rows_.Find(received, row, changed);
}

// The table's side of the merge: one level, the rows are leaves.
struct TableModel::MergeRows {
    TableModel* model;

    void Changed(int first, int last) { emit model->dataChanged(model->index(first, 0), model->index(last, 1)); }
    void BeginInsert(int row) { model->beginInsertRows(QModelIndex(), row, row); }
    void EndInsert() { model->endInsertRows(); }
    void BeginRemove(int first, int last) { model->beginRemoveRows(QModelIndex(), first, last); }
    void EndRemove() { model->endRemoveRows(); }
    void Leaving(const MirelServerItem& item)
    {
        // Comparing addresses is enough for leaves; the tree has to test the whole subtree
        // instead.
        if (model->selected_ == &item)
            model->selected_ = nullptr;
    }
    // A working-set configuration is a leaf of the table.
    void Adopting(MirelServerItem& item) { item.Clear(); }
    // Adopting strips children from the rows, so there is no lower level to merge.
    void Descend(MirelServerItem&, MirelServerItem&, int) {}
};

void TableModel::AddItems(MirelServerItem::Owned received)
{
    if (!received)
        return;
    MergeRows rows{this};
    // The emptied set item is destroyed when this function returns.
    MergeChildRows(rows_, received->TakeChildren(), rows);
}

void TableModel::Clear()
{
    beginResetModel();
    // Cleared inside the reset and before the rows go, so that no getter can reach a destroyed
    // item.
    selected_ = nullptr;
    rows_.Clear();
    endResetModel();
}
