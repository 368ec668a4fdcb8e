/*
 * Presents the store through shownCount, a row count of its own that changes only inside a
 * begin/end pair of row signals. OnUserDataChanged() compares it with the store's count and is the
 * only place that moves it.
 */
#include "usertablemodel.h"

UserTableModel::UserTableModel(QObject* parent) : QAbstractListModel(parent) {}

void UserTableModel::SetData(UserData* s)
{
    store = s;
    // Shows what the store already holds.
    OnUserDataChanged();
}

int UserTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownCount;
}

int UserTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant UserTableModel::data(const QModelIndex& index, int role) const
{
    // The store may already be shorter than what was announced, so the row is checked against both
    // counts.
    if (!store || !index.isValid() || index.row() >= shownCount || index.row() >= store->Count())
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return store->GetName(index.row());
        case 1: return store->GetDescription(index.row());
        default: return QVariant();
        }
    }
    if (role == Qt::DecorationRole && index.column() == 0)
        return store->GetBlockedStatus(index.row());
    return QVariant();
}

QVariant UserTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Имя") : QStringLiteral("Описание");
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft);
    return QVariant();
}

Qt::ItemFlags UserTableModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index);
}

void UserTableModel::OnUserDataChanged()
{
    // A destroyed store reads as null through the QPointer and counts as empty. With 3 rows shown
    // and 5 stored, rows 3 to 4 are inserted.
    const int n = store ? store->Count() : 0;
    if (n > shownCount) {
        beginInsertRows(QModelIndex(), shownCount, n - 1);
        shownCount = n;
        endInsertRows();
    } else if (n < shownCount) {
        beginRemoveRows(QModelIndex(), n, shownCount - 1);
        shownCount = n;
        endRemoveRows();
    }
    // A deletion in the middle was announced at the end, so the remaining rows may hold shifted
    // accounts.
    if (shownCount > 0)
        emit dataChanged(index(0, 0), index(shownCount - 1, 1));
}
