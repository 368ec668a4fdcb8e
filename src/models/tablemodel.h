// The working set as a flat list of configurations, one row each. Each
// navigator reply is merged in: new configurations are appended, vanished
// ones removed, the others keep their row with texts and the active mark
// updated in place.
#pragma once

#include <QAbstractListModel>

#include "mirelserveritem.h"

class TableModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TableModel(QObject* parent = nullptr);
    ~TableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the texts. Decoration: the active mark as a bool.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    MirelServerItem* Item(int row) const { return rows_.child(row); }

    // Selects the item at row; a row outside the list leaves the selection.
    void SetSelectedItem(int row);
    void ClearSelection() { selected_ = nullptr; }
    MirelServerItem* SelectedItem() const { return selected_; }

    // MV_NOTHING_SELECTED, or MV_ACTIVE_CONFIG for the active configuration.
    MSIVerdict CanDeleteConfig() const;
    MSIVerdict CanSetActive() const;
    MSIVerdict CanCopyToRep() const;

    QString GetSelectedItemName() const;
    QString GetSelectedItemDesc() const;
    _GUID GetSelectedConfigGUID() const;
    int GetSelectedItemFullDetails(MSIDetails& out) const;

    // Looks the received configuration up among the rows; the row found takes
    // over its texts and active mark (without announcing it).
    MSIFind Find(const MirelServerItem& received, int& row);
    // Merges the received working set (a set item whose children are the
    // configurations). The configurations it keeps are moved into the model;
    // the rest is destroyed on return.
    void AddItems(MirelServerItem::Owned received);
    // Empties the model (a reset) and the selection.
    void Clear();

private:
    struct MergeRows;
    // Holds the rows as its children, for the lookup by identity.
    MirelServerItem rows_{MSI_SET, nullptr};
    MirelServerItem* selected_ = nullptr;
};
