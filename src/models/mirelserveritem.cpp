/*
 * Implements the tree node behind both models: an identity, two fixed-size UTF-8 texts, an active
 * mark and owned children. FindChild tries a hinted row, then the identity table if one is built,
 * and otherwise scans, building the table once misses repeat. The table stores row numbers, so
 * code that changes children_ must either extend it, as AdoptChild does, or drop it through
 * InvalidateIndex. A refresh clears the seen marks, takes received values over and collects the
 * unseen runs for removal. Nodes emit no signals, so announcing a change is left to the caller.
 */
#include "mirelserveritem.h"

#include <cstring>

const QString c_hdrName = QStringLiteral("Название");
const QString c_hdrDesc = QStringLiteral("Описание");

QVariant NameDescHeader(int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? c_hdrName : c_hdrDesc;
}

namespace {

// Below this many children a scan is cheaper than keeping a hash.
constexpr int kIndexThreshold = 16;

// The search is bounded because strlen would run past a completely filled field into the next
// member. Such a field gives kTextFieldSize as its length.
size_t FieldLength(const char* field)
{
    const void* nul = std::memchr(field, 0, kTextFieldSize);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : kTextFieldSize;
}

// Compares only up to the first NUL, so bytes left behind it do not count as a difference.
bool SameField(const char* a, const char* b)
{
    const size_t n = FieldLength(a);
    return n == FieldLength(b) && std::memcmp(a, b, n) == 0;
}

QString FieldText(const char* field)
{
    return QString::fromUtf8(field, static_cast<int>(FieldLength(field)));
}

// Hash of the identity (kind, ids, GUID).
uint32_t IdentityHash(const MirelServerItem& item)
{
    uint64_t w[3];
    std::memcpy(&w[0], &item.guid, 16);
    // The ids overlap here and the top 8 bits of configId are shifted out. That costs at most
    // extra collisions, because IndexFind confirms each hash match with IsIdentical.
    w[2] = (uint64_t(item.projectId) << 32 | item.setId) ^
           (uint64_t(item.configId) << 40 | uint64_t(item.reserved) << 8 | uint32_t(item.type));
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint64_t x : w) {
        h ^= x;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    return static_cast<uint32_t>(h >> 32);
}

}  // namespace

MirelServerItem::MirelServerItem(MSIType t, MirelServerItem* parent) : type(t), parent_(parent) {}

MirelServerItem::~MirelServerItem() = default;

MirelServerItem* MirelServerItem::child(int row) const
{
    if (row < 0 || row >= childCount())
        return nullptr;
    return children_[static_cast<size_t>(row)].get();
}

int MirelServerItem::row() const
{
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    // The hint is checked before use because inserting or removing a sibling does not update it.
    // With children A, B, C and A removed, C still hints at row 2, which is now out of range; the
    // scan finds it at 1 and stores that.
    if (rowHint_ >= 0 && rowHint_ < static_cast<int>(siblings.size()) &&
        siblings[static_cast<size_t>(rowHint_)].get() == this)
        return rowHint_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            rowHint_ = static_cast<int>(i);
            return rowHint_;
        }
    }
    return -1;
}

QVariant MirelServerItem::data(int column) const
{
    switch (column) {
    case 0: return Name();
    case 1: return Description();
    default: return QVariant();
    }
}

QString MirelServerItem::Name() const { return FieldText(name); }
QString MirelServerItem::Description() const { return FieldText(description); }
void MirelServerItem::SetName(std::string_view text) { WriteTextField(name, text); }
void MirelServerItem::SetDescription(std::string_view text) { WriteTextField(description, text); }

MSIDetails MirelServerItem::Details() const
{
    MSIDetails d;
    d.kind = type;
    d.projectId = projectId;
    d.setId = setId;
    d.configId = configId;
    d.reserved = reserved;
    d.guid = guid;
    return d;
}

// Texts and the active mark are left out, so a renamed or newly activated item is still found as
// the same child and keeps its row.
bool MirelServerItem::IsIdentical(const MirelServerItem& o) const
{
    return type == o.type && projectId == o.projectId && setId == o.setId && configId == o.configId &&
           reserved == o.reserved && std::memcmp(&guid, &o.guid, sizeof guid) == 0;
}

bool MirelServerItem::SameTexts(const MirelServerItem& o) const
{
    return SameField(name, o.name) && SameField(description, o.description);
}

// The first difference wins: when the active mark and the texts both differ, the result is
// MSIE_ACTIVE and says nothing about the texts.
int MirelServerItem::IsEqual(const MirelServerItem& o) const
{
    if (!IsIdentical(o))
        return MSIE_DIFFERENT;
    if (active != o.active)
        return MSIE_ACTIVE;
    if (!SameTexts(o))
        return MSIE_NAMES;
    return MSIE_SAME;
}

void MirelServerItem::BeginUpdate()
{
    seen = false;
    for (auto& c : children_)
        c->BeginUpdate();
}

void MirelServerItem::UpdateNames(const MirelServerItem& o)
{
    std::memcpy(name, o.name, sizeof name);
    std::memcpy(description, o.description, sizeof description);
    seen = true;
}

void MirelServerItem::UpdateActive(const MirelServerItem& o)
{
    active = o.active;
    seen = true;
}

// The seen mark is set only through the two update calls, so an item that did not differ keeps its
// old mark. A merge has to set seen itself.
bool MirelServerItem::TakeOver(const MirelServerItem& o)
{
    bool changed = false;
    if (!SameTexts(o)) {
        UpdateNames(o);
        changed = true;
    }
    if (active != o.active) {
        UpdateActive(o);
        changed = true;
    }
    return changed;
}

namespace {

// Whether the subtree below existing matches the one below received, child
// for child (each looked up by identity); texts and active marks are taken
// over on the way, up to the first difference of structure.
bool MatchSubtree(MirelServerItem& existing, const MirelServerItem& received, bool& changed)
{
    // The loop below walks only the received side; without this check an extra existing child
    // would go unnoticed.
    if (existing.childCount() != received.childCount())
        return false;
    for (int k = 0; k < received.childCount(); ++k) {
        const MirelServerItem& r = *received.child(k);
        const int m = existing.FindChild(r, k);
        if (m < 0)
            return false;
        MirelServerItem& e = *existing.child(m);
        if (e.TakeOver(r))
            changed = true;
        if (!MatchSubtree(e, r, changed))
            return false;
    }
    return true;
}

}  // namespace

// Finds the child identical to the received item; it takes over the received
// texts and active mark (both, when both changed). Returns MSIF_NOT_FOUND,
// MSIF_CHILDREN when any part of the two subtrees differs in structure, or
// MSIF_EQUAL.
MSIFind MirelServerItem::Find(const MirelServerItem& received, int& row, bool& changed)
{
    // The row is written only on a hit, and changed is only ever raised, so the caller must
    // initialise it. MSIF_CHILDREN can come back with texts already taken over.
    const int r = FindChild(received);
    if (r < 0)
        return MSIF_NOT_FOUND;
    row = r;
    MirelServerItem& c = *children_[static_cast<size_t>(r)];
    if (c.TakeOver(received))
        changed = true;
    return MatchSubtree(c, received, changed) ? MSIF_EQUAL : MSIF_CHILDREN;
}

int MirelServerItem::FindChild(const MirelServerItem& item, int hint) const
{
    const int n = childCount();
    // Refreshes walk the children in the order they were made, so the hinted
    // row nearly always holds the item.
    if (hint >= 0 && hint < n && children_[static_cast<size_t>(hint)]->IsIdentical(item))
        return hint;
    if (!index_.empty())
        return IndexFind(item);
    // One miss is answered by a scan; from the second on, by the table, so
    // that a refresh stays linear however the children moved.
    if (n < kIndexThreshold || misses_++ == 0) {
        for (int i = 0; i < n; ++i)
            if (children_[static_cast<size_t>(i)]->IsIdentical(item))
                return i;
        return -1;
    }
    // With 1000 children, the first lookup that misses its hint is scanned and the second gets
    // here. Below the threshold the short circuit leaves misses_ uncounted.
    BuildIndex();
    return IndexFind(item);
}

void MirelServerItem::BuildIndex() const
{
    // The size stays a power of two so that a mask can replace the modulo, and at least twice the
    // child count so that a probe always meets a free slot and ends. 40 children need 82 slots and
    // get 128.
    size_t size = 64;
    while (size < 2 * children_.size() + 2)
        size *= 2;
    index_.assign(size, 0);
    for (int i = 0; i < childCount(); ++i)
        IndexInsert(i);
}

void MirelServerItem::IndexInsert(int row) const
{
    // With 64 slots the 32nd child gives 2 * 32 + 2 = 66 and forces a rebuild to 128. BuildIndex
    // enlarges the table before it calls back here, so this branch is not taken again during the
    // rebuild.
    if (2 * children_.size() + 2 > index_.size()) {
        // The rebuild takes this row in as well.
        BuildIndex();
        return;
    }
    const uint64_t h = IdentityHash(*children_[static_cast<size_t>(row)]);
    const size_t mask = index_.size() - 1;
    size_t i = static_cast<size_t>(h) & mask;
    while (index_[i] != 0)
        i = (i + 1) & mask;
    // Storing row + 1 keeps 0 free to mean an empty slot, even for row 0 with a zero hash.
    index_[i] = h << 32 | static_cast<uint32_t>(row + 1);
}

int MirelServerItem::IndexFind(const MirelServerItem& item) const
{
    const uint64_t h = IdentityHash(item);
    const size_t mask = index_.size() - 1;
    // Rows go in in ascending order, so the first identical child is met
    // first.
    for (size_t i = static_cast<size_t>(h) & mask; index_[i] != 0; i = (i + 1) & mask) {
        // The stored hash rejects most entries without touching the child itself.
        if ((index_[i] >> 32) != h)
            continue;
        const int row = static_cast<int>(static_cast<uint32_t>(index_[i]) - 1);
        if (children_[static_cast<size_t>(row)]->IsIdentical(item))
            return row;
    }
    return -1;
}

// Must run whenever existing rows shift or go, since the table would then point at wrong or
// destroyed children. The swap also releases the memory, and the reset miss count allows one cheap
// scan before the next build.
void MirelServerItem::InvalidateIndex() const
{
    misses_ = 0;
    std::vector<uint64_t>().swap(index_);
}

// Destroys the child with its subtree, so pointers to anything in it must be dropped before the
// call.
void MirelServerItem::RemoveChild(int row)
{
    if (row < 0 || row >= childCount())
        return;
    InvalidateIndex();
    children_.erase(children_.begin() + row);
}

void MirelServerItem::RemoveChildren(int first, int last)
{
    if (first < 0 || last < first || last >= childCount())
        return;
    InvalidateIndex();
    children_.erase(children_.begin() + first, children_.begin() + last + 1);
}

// The start row must not be negative. With seen marks 1, 0, 0, 1, 0 a call from 0 gives 1..2 and a
// call from 3 gives 4..4. On false, first and last are left untouched.
bool MirelServerItem::NextUnseenRun(int from, int& first, int& last) const
{
    int i = from;
    while (i < childCount() && child(i)->seen)
        ++i;
    if (i >= childCount())
        return false;
    first = last = i;
    while (last + 1 < childCount() && !child(last + 1)->seen)
        ++last;
    return true;
}

bool MirelServerItem::InsertChild(Owned item, int row)
{
    if (!item || row < 0 || row > childCount())
        return false;
    // Appending shifts no row, so this path can keep the table; an insertion further up has to
    // drop it.
    if (row == childCount()) {
        AdoptChild(std::move(item));
        return true;
    }
    InvalidateIndex();
    item->parent_ = this;
    item->rowHint_ = row;
    children_.insert(children_.begin() + row, std::move(item));
    return true;
}

int MirelServerItem::appendChild(Owned& item)
{
    if (!item)
        return 0;
    // The last row is tried first; for an empty parent the hint is -1 and is ignored.
    const int r = FindChild(*item, childCount() - 1);
    if (r >= 0) {
        MirelServerItem& c = *children_[static_cast<size_t>(r)];
        // Whole fields are compared here, so differing bytes behind a NUL also count as a change,
        // unlike in SameTexts.
        const bool differed = std::memcmp(&c.guid, &item->guid, sizeof guid) != 0 || c.active != item->active ||
                              std::memcmp(c.name, item->name, sizeof name) != 0 ||
                              std::memcmp(c.description, item->description, sizeof description) != 0;
        c.guid = item->guid;
        c.UpdateActive(*item);
        c.UpdateNames(*item);
        return differed ? 1 : 0;
    }
    AdoptChild(std::move(item));
    return 1;
}

void MirelServerItem::AdoptChild(Owned item)
{
    if (!item)
        return;
    // The hint is taken before the push, when childCount() is still the new row. The table entry
    // must come after it, because IndexInsert hashes the child it finds at that row.
    item->parent_ = this;
    item->rowHint_ = childCount();
    children_.push_back(std::move(item));
    if (!index_.empty())
        IndexInsert(childCount() - 1);
}

// The detached items still name this one as their parent until InsertChild or AdoptChild gives
// them a new one.
std::vector<MirelServerItem::Owned> MirelServerItem::TakeChildren()
{
    InvalidateIndex();
    std::vector<Owned> taken;
    taken.swap(children_);
    return taken;
}

void MirelServerItem::Clear()
{
    InvalidateIndex();
    for (auto& c : children_)
        c->Clear();
    children_.clear();
}

// Climbs from the item through its parents, so the cost is the depth and not the subtree size. The
// item must still be alive; null gives false.
bool MirelServerItem::Contains(const MirelServerItem* item) const
{
    for (; item; item = item->parent_)
        if (item == this)
            return true;
    return false;
}
