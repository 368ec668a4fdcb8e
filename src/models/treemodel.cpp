/*
 * Presents projects, sets and configurations as a Qt tree below an invisible root_, with each
 * index carrying a raw item pointer. A refresh runs as BeginUpdate, then FindProject and AddParent
 * for each received project, then FinishUpdate, which removes the projects left unconfirmed.
 * Differences pass through MergeItem and MergeChildren, which recurse by way of MergeRows::Descend
 * and emit the row signals. The selection and the copy source also point into the tree, so
 * ForgetSubtree must drop them before their items are destroyed.
 */
#include "treemodel.h"

#include "childmerge.h"

namespace {

// Whether received has the structure of existing all the way down (every
// child found by identity, the same numbers of children); changed is set when
// a text or an active mark differs on the way. Changes nothing.
bool SameStructure(const MirelServerItem& existing, const MirelServerItem& received, bool& changed)
{
    // When the structure differs, the walk stops early and changed may be incomplete. AddParent
    // therefore reads the flag only for MSIF_EQUAL.
    if (!existing.SameTexts(received) || existing.active != received.active)
        changed = true;
    if (existing.childCount() != received.childCount())
        return false;
    for (int k = 0; k < received.childCount(); ++k) {
        const MirelServerItem& r = *received.child(k);
        const int m = existing.FindChild(r, k);
        if (m < 0 || !SameStructure(*existing.child(m), r, changed))
            return false;
    }
    return true;
}

}  // namespace

TreeModel::TreeModel(QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<MirelServerItem>(MSI_ROOT, nullptr))
{
    root_->SetName(c_hdrName.toStdString());
    root_->SetDescription(c_hdrDesc.toStdString());
}

TreeModel::~TreeModel() = default;

MirelServerItem* TreeModel::ItemAt(const QModelIndex& index) const
{
    // An index of another model would carry a pointer of unknown type, so it is turned away before
    // the cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<MirelServerItem*>(index.internalPointer());
}

QModelIndex TreeModel::IndexOf(const MirelServerItem* item, int column) const
{
    // The root maps to the invalid index, which is how Qt names the top level.
    if (!item || item == root_.get() || !root_->Contains(item))
        return QModelIndex();
    const int r = item->row();
    // An item can name a parent before it is among that parent's children; Contains accepts it,
    // but row() gives -1.
    if (r < 0)
        return QModelIndex();
    return createIndex(r, column, const_cast<MirelServerItem*>(item));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // The bounds check goes through rowCount and columnCount, so a parent in column 1 is refused
    // as well.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const MirelServerItem* p = parent.isValid() ? ItemAt(parent) : root_.get();
    MirelServerItem* c = p ? p->child(row) : nullptr;
    return c ? createIndex(row, column, c) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex& index) const
{
    const MirelServerItem* item = ItemAt(index);
    if (!item || item->type < MSI_PROJECT || item->type > MSI_CONFIG)
        return QModelIndex();
    MirelServerItem* p = item->parentItem();
    // Projects sit directly below the hidden root, so their parent is the invalid index.
    if (!p || p == root_.get())
        return QModelIndex();
    // Children hang below column 0 only, matching rowCount; a parent index with another column
    // would not equal the one views hold.
    return createIndex(p->row(), 0, p);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    // An invalid index has column -1, so it passes this test and reaches the root.
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return root_->childCount();
    const MirelServerItem* item = ItemAt(parent);
    return item && item->type < 4 ? item->childCount() : 0;
}

int TreeModel::columnCount(const QModelIndex&) const { return 2; }

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    const MirelServerItem* item = ItemAt(index);
    if (!item)
        return QVariant();
    if (role == Qt::DisplayRole)
        return item->data(index.column());
    if (role == Qt::DecorationRole) {
        switch (item->type) {
        case MSI_PROJECT: return 0;
        case MSI_SET: return 1;
        // A configuration has two codes, so a change of the active mark shows up in the decoration
        // and needs a dataChanged.
        case MSI_CONFIG: return item->active ? 2 : 3;
        default: return QVariant();
        }
    }
    return QVariant();
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return NameDescHeader(section, orientation, role);
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}

int TreeModel::GetSelectedItemFullDetails(MSIDetails& out) const
{
    if (!selected_)
        return 1;
    out = selected_->Details();
    return 0;
}

// The selection is the target and the remembered item the source. A side that is not set gets
// default details, whose kind is MSI_ROOT.
void TreeModel::GetDetailsForRTRCopy(MSIDetails& target, MSIDetails& source) const
{
    target = selected_ ? selected_->Details() : MSIDetails();
    source = rtrSource_ ? rtrSource_->Details() : MSIDetails();
}

uint32_t TreeModel::GetProjectId() const { return selected_ ? selected_->projectId : 0; }
QString TreeModel::GetSelectedItemName() const { return selected_ ? selected_->Name() : QString(); }
QString TreeModel::GetSelectedItemDesc() const { return selected_ ? selected_->Description() : QString(); }
QString TreeModel::GetRTRName() const { return rtrSource_ ? rtrSource_->Name() : QString(); }
QString TreeModel::GetRTRDesc() const { return rtrSource_ ? rtrSource_->Description() : QString(); }
_GUID TreeModel::GetSelectedConfigGUID() const { return selected_ ? selected_->guid : _GUID{}; }

MSIVerdict TreeModel::CanDeleteItem() const
{
    if (!selected_)
        return MV_NOTHING_SELECTED;
    if (selected_->type == MSI_CONFIG) {
        const MirelServerItem* set = selected_->parentItem();
        // A set must keep one configuration: with two in it either may go, with one the answer is
        // MV_LAST_CONFIG. The active mark plays no part here, unlike in the table.
        return set && set->childCount() > 1 ? MV_ALLOWED : MV_LAST_CONFIG;
    }
    return MV_ALLOWED;
}

MSIVerdict TreeModel::CanAddSet() const { return selected_ ? MV_ALLOWED : MV_NOTHING_SELECTED; }

MSIVerdict TreeModel::CanCopyToWork() const
{
    if (!selected_)
        return MV_NOTHING_SELECTED;
    return selected_->type == MSI_SET || selected_->type == MSI_CONFIG ? MV_ALLOWED : MV_NOT_SET_OR_CONFIG;
}

MSIVerdict TreeModel::CanCopyFromWork() const { return CanCopyToWork(); }

MSIVerdict TreeModel::CanCopyAllFromWork() const
{
    if (!selected_)
        return MV_NOTHING_SELECTED;
    return selected_->type == MSI_PROJECT ? MV_ALLOWED : MV_NOT_PROJECT;
}

MSIVerdict TreeModel::CanImport() const
{
    if (!selected_)
        return MV_NOTHING_SELECTED;
    return selected_->type == MSI_PROJECT || selected_->type == MSI_SET ? MV_ALLOWED : MV_NOT_PROJECT_OR_SET;
}

MSIVerdict TreeModel::CanStartRTRCopy() const { return selected_ ? MV_ALLOWED : MV_NOTHING_SELECTED; }

MSIVerdict TreeModel::CanExecuteRTRCopy() const
{
    if (!selected_)
        return MV_NOTHING_SELECTED;
    if (!rtrSource_)
        return MV_NO_COPY_SOURCE;
    // The source decides which target fits: a set goes into a project and a configuration into a
    // set, while a project accepts whatever is selected.
    switch (rtrSource_->type) {
    case MSI_PROJECT: return MV_ALLOWED;
    case MSI_SET: return selected_->type == MSI_PROJECT ? MV_ALLOWED : MV_NOT_PROJECT;
    case MSI_CONFIG: return selected_->type == MSI_SET ? MV_ALLOWED : MV_TARGET_NOT_SET;
    default: return MV_NOTHING_SELECTED;
    }
}

void TreeModel::Clear()
{
    beginResetModel();
    // Both pointers are cleared before the items they refer to are destroyed. The root itself
    // survives, and a leftover projectHint_ does no harm because FindChild checks its range.
    selected_ = nullptr;
    rtrSource_ = nullptr;
    root_->Clear();
    endResetModel();
}

// Must run while the subtree is still alive and attached, since Contains climbs the parent links.
// When a project goes and one of its configurations is selected, the climb from configuration to
// set to project finds the match.
void TreeModel::ForgetSubtree(const MirelServerItem* item)
{
    if (selected_ && item->Contains(selected_))
        selected_ = nullptr;
    if (rtrSource_ && item->Contains(rtrSource_))
        rtrSource_ = nullptr;
}

void TreeModel::AnnounceChanged(const QModelIndex& parent, int first, int last)
{
    // Spans both columns and names no roles, so texts and decoration are refreshed together.
    emit dataChanged(index(first, 0, parent), index(last, 1, parent));
}

// Starts a refresh. FinishUpdate must wait until the last project has been passed to AddParent, or
// projects not yet confirmed would be removed.
void TreeModel::BeginUpdate()
{
    // Only the projects' marks decide what FinishUpdate removes; the marks
    // below them are reset by each merge of their parent.
    for (int i = 0; i < root_->childCount(); ++i)
        root_->child(i)->seen = false;
    projectHint_ = 0;
}

// Only looks: the project is neither changed nor marked as seen, so AddParent must follow even
// when nothing differs. On a miss, row and changed stay as they were.
MSIFind TreeModel::FindProject(const MirelServerItem& received, int& row, bool& changed)
{
    const int m = root_->FindChild(received, projectHint_);
    if (m < 0)
        return MSIF_NOT_FOUND;
    row = m;
    // Expects the next project one row further. With rows P, Q, R and Q absent from the reply, R
    // is tried at row 1, found at row 2 by the fallback, and the hint becomes 3.
    projectHint_ = m + 1;
    return SameStructure(*root_->child(m), received, changed) ? MSIF_EQUAL : MSIF_CHILDREN;
}

void TreeModel::AddParent(MirelServerItem::Owned received, MSIFind found, int row, bool changed)
{
    if (!received)
        return;
    switch (found) {
    case MSIF_NOT_FOUND: {
        const int existing = root_->FindChild(*received, row);
        if (existing >= 0) {
            // Already shown (the caller's search was stale): merge instead
            // of showing it twice.
            UpdateChild(root_.get(), std::move(received), QModelIndex(), existing);
            return;
        }
        const int n = root_->childCount();
        beginInsertRows(QModelIndex(), n, n);
        // Without the mark, FinishUpdate would remove the project just added.
        received->seen = true;
        root_->AdoptChild(std::move(received));
        endInsertRows();
        return;
    }
    case MSIF_EQUAL: {
        MirelServerItem* p = root_->child(row);
        // The row may be out of date by now; if another project sits there, the received one is
        // discarded and nothing is touched.
        if (!p || !p->IsIdentical(*received))
            return;
        p->seen = true;
        // FindProject has compared the whole subtree, so an unchanged project needs only its seen
        // mark.
        if (changed)
            MergeItem(p, std::move(received), createIndex(row, 0, p));
        return;
    }
    case MSIF_CHILDREN:
        UpdateChild(root_.get(), std::move(received), QModelIndex(), row);
        return;
    default:
        return;
    }
}

// Merges only into a child with the same identity; otherwise the received item is destroyed on
// return without effect.
void TreeModel::UpdateChild(MirelServerItem* parent, MirelServerItem::Owned received,
                            const QModelIndex& parentIndex, int row)
{
    MirelServerItem* c = parent ? parent->child(row) : nullptr;
    if (!c || !received || !c->IsIdentical(*received))
        return;
    MergeItem(c, std::move(received), index(row, 0, parentIndex));
}

void TreeModel::MergeItem(MirelServerItem* existing, MirelServerItem::Owned received, const QModelIndex& existingIndex)
{
    if (existing->TakeOver(*received))
        AnnounceChanged(existingIndex.parent(), existingIndex.row(), existingIndex.row());
    // Needed because TakeOver leaves the mark alone when nothing differed.
    existing->seen = true;
    MergeChildren(existing, *received, existingIndex);
}

// The tree's side of a merge under one parent item.
struct TreeModel::MergeRows {
    TreeModel* model;
    // A plain index is enough: the merge adds and removes rows below this parent and does not move
    // the parent itself.
    QModelIndex parent;

    void Changed(int first, int last) { model->AnnounceChanged(parent, first, last); }
    void BeginInsert(int row) { model->beginInsertRows(parent, row, row); }
    void EndInsert() { model->endInsertRows(); }
    void BeginRemove(int first, int last) { model->beginRemoveRows(parent, first, last); }
    void EndRemove() { model->endRemoveRows(); }
    void Leaving(const MirelServerItem& item) { model->ForgetSubtree(&item); }
    // A new item keeps its children, so a whole subtree appears with a single row insertion.
    void Adopting(MirelServerItem&) {}
    void Descend(MirelServerItem& kept, MirelServerItem& received, int row)
    {
        // The index is made from the row valid at this moment and used at once, so later shifts
        // among the siblings do not matter.
        model->MergeChildren(&kept, received, model->createIndex(row, 0, &kept));
    }
};

void TreeModel::MergeChildren(MirelServerItem* existing, MirelServerItem& received, const QModelIndex& existingIndex)
{
    // Only when both sides are empty is there nothing to do. If just the received side is empty,
    // the existing children still have to be merged away.
    if (existing->childCount() == 0 && received.childCount() == 0)
        return;
    MergeRows rows{this, existingIndex};
    MergeChildRows(*existing, received.TakeChildren(), rows);
}

// Relies on BeginUpdate having cleared the marks; otherwise projects confirmed by an earlier
// refresh would still count as seen and stay. Removed items pass through Leaving, which drops the
// selection or copy source inside them.
void TreeModel::FinishUpdate()
{
    MergeRows rows{this, QModelIndex()};
    RemoveUnseenRows(*root_, rows);
}
