// The repository as a tree: projects, their configuration sets and the
// configurations inside those. Every navigator reply is merged into what the
// model shows: unchanged items stay where they are (with their expansion and
// selection in the views), texts and the active mark are updated in place,
// new items are appended, vanished ones removed, each change announced
// exactly.
#pragma once

#include <QAbstractItemModel>

#include "mirelserveritem.h"

class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TreeModel(QObject* parent = nullptr);
    ~TreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the item's texts. Decoration: 0 project, 1 set, 2 active
    // configuration, 3 other configuration.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The item of kind 0 that owns the projects; received projects are made
    // with it as their parent.
    MirelServerItem* RootItem() const { return root_.get(); }
    // The item behind an index of this model, or null.
    MirelServerItem* ItemAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const MirelServerItem* item, int column = 0) const;

    // Selection (not owned; cleared when the item leaves the model).
    void SetSelectedItem(MirelServerItem* item) { selected_ = item; }
    MirelServerItem* SelectedItem() const { return selected_; }
    // The source of a repository-to-repository copy (not owned).
    void SetRTRSource(MirelServerItem* item) { rtrSource_ = item; }
    MirelServerItem* RTRSource() const { return rtrSource_; }

    // 1 when nothing is selected, else 0 with the selected item's identity.
    int GetSelectedItemFullDetails(MSIDetails& out) const;
    void GetDetailsForRTRCopy(MSIDetails& target, MSIDetails& source) const;
    uint32_t GetProjectId() const;
    QString GetSelectedItemName() const;
    QString GetSelectedItemDesc() const;
    QString GetRTRName() const;
    QString GetRTRDesc() const;
    _GUID GetSelectedConfigGUID() const;

    // Verdicts on the selection.
    MSIVerdict CanDeleteItem() const;       // MV_LAST_CONFIG: the only configuration of its set
    MSIVerdict CanAddSet() const;
    MSIVerdict CanCopyToWork() const;       // MV_NOT_SET_OR_CONFIG
    MSIVerdict CanCopyFromWork() const;     // MV_NOT_SET_OR_CONFIG
    MSIVerdict CanCopyAllFromWork() const;  // MV_NOT_PROJECT
    MSIVerdict CanImport() const;           // MV_NOT_PROJECT_OR_SET
    MSIVerdict CanStartRTRCopy() const;
    // MV_NO_COPY_SOURCE; MV_NOT_PROJECT for a set source on a non-project;
    // MV_TARGET_NOT_SET for a configuration source on a non-set;
    // MV_NOTHING_SELECTED for no target, or a source that cannot be copied.
    MSIVerdict CanExecuteRTRCopy() const;

    // Empties the model (a reset) and the selections.
    void Clear();

    // Refresh, once per navigator reply:
    //   BeginUpdate();
    //   for each received project X: r = FindProject(*X, row, changed);
    //                                AddParent(std::move(X), r, row, changed);
    //   FinishUpdate();
    void BeginUpdate();
    // Looks the received project up among the projects without changing
    // anything: MSIF_NOT_FOUND; MSIF_EQUAL when the whole subtree has the same
    // structure (changed tells whether any text or active mark differs); or
    // MSIF_CHILDREN.
    MSIFind FindProject(const MirelServerItem& received, int& row, bool& changed);
    // Applies the received project. It takes the received subtree: the items
    // it keeps are moved into the model, the rest is destroyed on return.
    void AddParent(MirelServerItem::Owned received, MSIFind found, int row, bool changed);
    // Merges the received item's children into the child at row of parent
    // (parentIndex is parent's index; invalid for the root).
    void UpdateChild(MirelServerItem* parent, MirelServerItem::Owned received, const QModelIndex& parentIndex,
                     int row);
    // Removes the projects this refresh did not confirm.
    void FinishUpdate();

private:
    void MergeItem(MirelServerItem* existing, MirelServerItem::Owned received, const QModelIndex& existingIndex);
    struct MergeRows;
    void MergeChildren(MirelServerItem* existing, MirelServerItem& received, const QModelIndex& existingIndex);
    void ForgetSubtree(const MirelServerItem* item);
    void AnnounceChanged(const QModelIndex& parent, int first, int last);

    std::unique_ptr<MirelServerItem> root_;
    MirelServerItem* selected_ = nullptr;
    MirelServerItem* rtrSource_ = nullptr;
    // Row after the project the last FindProject matched.
    int projectHint_ = 0;
};
