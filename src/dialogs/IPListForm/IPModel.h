#pragma once

#include <QAbstractListModel>
#include <QStringList>

// One address list of the address-list editor: up to ten IPv4 address texts
// in a fixed grid of 10 rows x 2 columns (row number, address). Rows past the
// list are empty; the form hides them. The list changes only through AddIP,
// ChangeIP, DeleteIP and ClearList.
class IPModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int kMaxAddresses = 10;

    explicit IPModel(QObject* parent = nullptr);
    ~IPModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Appends an address: 0, or 1 when the list is full (nothing added).
    int AddIP(const QString& address);
    // Replaces the address of a row: 0, or 1 when the row is not in the list.
    int ChangeIP(int row, const QString& address);
    // Remembers the selected row for DeleteIP.
    void SelectIP(int row);
    // Removes the selected row: 0; 2 when no row is selected, 1 when the
    // selected row lies past the list. The selected row stays as it was.
    int DeleteIP();
    // Empties the list.
    void ClearList();
    // Reports the size change (rowCountChanged) and repaints every cell.
    void UpdateModel();
    // Number of addresses in the list.
    int GetQntOfList() const;

signals:
    // The list size went from oldCount to newCount.
    void rowCountChanged(int oldCount, int newCount);

private:
    QStringList m_addresses;
    int m_selectedRow = -1;
    int m_reportedCount = 0;
};
