#include "tablemodel.h"

#include <QDebug>

TableModel::TableModel(QObject* parent) : QAbstractListModel(parent) {}

TableModel::~TableModel() = default;

int TableModel::rowCount(const QModelIndex& parent) const
{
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
    if (MirelServerItem* item = rows_.child(row))
        selected_ = item;
}

MSIVerdict TableModel::CanDeleteConfig() const
{
    if (!selected_)
        return MV_NOTHING_SELECTED;
    return selected_->active ? MV_ACTIVE_CONFIG : MV_ALLOWED;
}

MSIVerdict TableModel::CanSetActive() const { return CanDeleteConfig(); }
MSIVerdict TableModel::CanCopyToRep() const { return selected_ ? MV_ALLOWED : MV_NOTHING_SELECTED; }
QString TableModel::GetSelectedItemName() const { return selected_ ? selected_->Name() : QString(); }
QString TableModel::GetSelectedItemDesc() const { return selected_ ? selected_->Description() : QString(); }
_GUID TableModel::GetSelectedConfigGUID() const { return selected_ ? selected_->guid : _GUID{}; }

int TableModel::GetSelectedItemFullDetails(MSIDetails& out) const
{
    if (!selected_)
        return 1;
    out = selected_->Details();
    return 0;
}

MSIFind TableModel::Find(const MirelServerItem& received, int& row)
{
    bool changed = false;
    return rows_.Find(received, row, changed);
}

void TableModel::AddItems(MirelServerItem::Owned received)
{
    if (!received)
        return;
    std::vector<MirelServerItem::Owned> incoming = received->TakeChildren();
    for (int i = 0; i < rows_.childCount(); ++i)
        rows_.child(i)->seen = false;

    ChangedRowRun changed([this](int first, int last) { emit dataChanged(index(first, 0), index(last, 1)); });

    int hint = 0;
    for (auto& x : incoming) {
        const int m = rows_.FindChild(*x, hint);
        if (m >= 0) {
            hint = m + 1;
            MirelServerItem* c = rows_.child(m);
            if (c->TakeOver(*x))
                changed.Add(m);
            c->seen = true;
        } else {
            changed.Flush();
            const int n = rows_.childCount();
            beginInsertRows(QModelIndex(), n, n);
            x->seen = true;
            // A working-set configuration is a leaf of the table.
            x->Clear();
            rows_.AdoptChild(std::move(x));
            endInsertRows();
            hint = n + 1;
        }
    }
    changed.Flush();

    int first = 0, last = 0;
    while (rows_.NextUnseenRun(first, first, last)) {
        beginRemoveRows(QModelIndex(), first, last);
        for (int r = first; r <= last; ++r)
            if (selected_ == rows_.child(r))
                selected_ = nullptr;
        rows_.RemoveChildren(first, last);
        endRemoveRows();
    }
}

void TableModel::Clear()
{
    beginResetModel();
    selected_ = nullptr;
    rows_.Clear();
    endResetModel();
}
