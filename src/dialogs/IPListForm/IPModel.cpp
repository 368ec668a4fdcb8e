/*
 * Keeps the addresses in a string list but presents a grid of constant size, so rows are never
 * inserted or removed as far as the view knows. Changes of length travel through UpdateModel,
 * which emits rowCountChanged for the form to show or hide rows and dataChanged for the repaint.
 */
#include "IPModel.h"

IPModel::IPModel(QObject* parent) : QAbstractListModel(parent) {}

IPModel::~IPModel() = default;

int IPModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kMaxAddresses;
}

int IPModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant IPModel::data(const QModelIndex& index, int role) const
{
    // Grid rows past the list are valid indexes without an address; this test keeps at() below
    // within range.
    if (!index.isValid() || index.row() >= m_addresses.size())
        return QVariant();
    if (index.column() == 0 && role == Qt::DisplayRole)
        return index.row() + 1;
    if (index.column() == 1 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_addresses.at(index.row());
    return QVariant();
}

QVariant IPModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QStringLiteral("№");
    if (section == 1)
        return QStringLiteral("IP-адрес");
    return QVariant();
}

Qt::ItemFlags IPModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    // setData is not overridden, so an edited address has to come in through ChangeIP.
    return index.isValid() ? base | Qt::ItemIsEditable : base;
}

int IPModel::AddIP(const QString& address)
{
    if (m_addresses.size() >= kMaxAddresses)
        return 1;
    m_addresses.append(address);
    UpdateModel();
    return 0;
}

int IPModel::ChangeIP(int row, const QString& address)
{
    if (row < 0 || row >= m_addresses.size())
        return 1;
    m_addresses[row] = address;
    const QModelIndex cell = index(row, 1);
    // The length is unchanged, so one cell is repainted and rowCountChanged stays silent.
    emit dataChanged(cell, cell);
    return 0;
}

void IPModel::SelectIP(int row)
{
    m_selectedRow = row;
}

int IPModel::DeleteIP()
{
    if (m_selectedRow < 0)
        return 2;
    if (m_selectedRow >= m_addresses.size())
        return 1;
    // The selection is a row number, not an address: after removing row 1 of three, a second call
    // removes the former row 2.
    m_addresses.removeAt(m_selectedRow);
    UpdateModel();
    return 0;
}

void IPModel::ClearList()
{
    m_addresses.clear();
    UpdateModel();
}

void IPModel::UpdateModel()
{
    // m_reportedCount is the size last announced. Deleting one of three addresses emits (3, 2),
    // and another call without a change emits (2, 2).
    const int previous = m_reportedCount;
    m_reportedCount = m_addresses.size();
    emit rowCountChanged(previous, m_reportedCount);
    // The grid never changes shape; every cell may show other data now.
    emit dataChanged(index(0, 0), index(kMaxAddresses - 1, 1));
}

int IPModel::GetQntOfList() const
{
    return m_addresses.size();
}
