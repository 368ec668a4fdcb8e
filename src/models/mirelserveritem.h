// One item of the repository tree and of the working-set table: a project, a
// configuration set or a configuration, with its identity (kind, ids, GUID),
// its two texts and its children.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <QString>
#include <QVariant>

#include "types.h"

// The kind of an item. Values from 4 up are leaves without children.
enum MSIType : int {
    MSI_ROOT = 0,
    MSI_PROJECT = 1,
    MSI_SET = 2,
    MSI_CONFIG = 3,
};

// Result of looking a received item up among existing children.
enum MSIFind : int {
    MSIF_NOT_FOUND = 0,
    MSIF_EQUAL = 1,     // found; names and active mark already copied over
    MSIF_NAMES = 2,     // found with other names (never returned by the searches)
    MSIF_CHILDREN = 3,  // found, but the children differ
};

// A model's answer whether a command is allowed on its current selection;
// the window shows a message for every value but MV_ALLOWED.
enum MSIVerdict : int {
    MV_ALLOWED = 0,
    MV_NOTHING_SELECTED = 1,
    MV_ACTIVE_CONFIG = 2,       // the selected configuration is the active one
    MV_LAST_CONFIG = 3,         // the selected configuration is the only one of its set
    MV_NOT_SET_OR_CONFIG = 5,
    MV_NOT_PROJECT_OR_SET = 6,
    MV_NO_COPY_SOURCE = 7,
    MV_TARGET_NOT_SET = 8,      // a configuration is copied into a set only
    MV_NOT_PROJECT = 9,         // a set is copied into a project only; so is the whole working set
};

// Result of MirelServerItem::IsEqual.
enum MSIEqual : int {
    MSIE_DIFFERENT = 0,   // other identity
    MSIE_SAME = 1,
    MSIE_NAMES = 2,       // same identity, other name or description
    MSIE_ACTIVE = 4,      // same identity, other active mark
};

// The identity of an item, in the order of MirelServerItem's first fields.
struct MSIDetails {
    MSIType kind = MSI_ROOT;
    uint32_t projectId = 0;
    uint32_t setId = 0;
    uint32_t configId = 0;
    uint32_t reserved = 0;
    _GUID guid{};
};

// Header texts of the repository tree and the working-set table.
extern const QString c_hdrName;
extern const QString c_hdrDesc;
// The horizontal header of those two columns (name, then description).
QVariant NameDescHeader(int section, Qt::Orientation orientation, int role);

class MirelServerItem {
public:
    using Owned = std::unique_ptr<MirelServerItem>;

    // The item is not yet among the parent's children: InsertChild,
    // appendChild or AdoptChild put it there.
    MirelServerItem(MSIType type, MirelServerItem* parent);
    ~MirelServerItem();
    MirelServerItem(const MirelServerItem&) = delete;
    MirelServerItem& operator=(const MirelServerItem&) = delete;

    // Identity. It must not change once the item is a child: the parent
    // indexes its children by it.
    MSIType type;
    uint32_t projectId = 0;
    uint32_t setId = 0;
    uint32_t configId = 0;
    uint32_t reserved = 0;
    _GUID guid{};
    bool active = false;
    // Confirmed by the running refresh.
    bool seen = true;

private:
    // What a refresh reads of every item lies together at the front; the
    // texts follow.
    MirelServerItem* parent_;
    std::vector<Owned> children_;
    // Lookup of children by identity, built on demand for items with many
    // children: an open-addressing table of (hash << 32 | row + 1), empty
    // when not built. Appends keep it; any other change of the children
    // drops it.
    mutable std::vector<uint64_t> index_;
    mutable int misses_ = 0;
    mutable int rowHint_ = 0;

public:
    // UTF-8, zero-filled; a text that fills all 240 bytes has no NUL.
    char name[kTextFieldSize]{};
    char description[kTextFieldSize]{};

    MirelServerItem* child(int row) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    int columnCount() const { return 2; }
    MirelServerItem* parentItem() const { return parent_; }
    // Index among the parent's children; 0 without a parent, -1 when the
    // parent does not hold the item.
    int row() const;
    // Column 0 the name, column 1 the description; otherwise invalid.
    QVariant data(int column) const;

    QString Name() const;
    QString Description() const;
    // Stores UTF-8 text, cut at the last whole character within 240 bytes.
    void SetName(std::string_view text);
    void SetDescription(std::string_view text);

    MSIDetails Details() const;
    bool IsIdentical(const MirelServerItem& other) const;
    bool SameTexts(const MirelServerItem& other) const;

    // MSIE_DIFFERENT, MSIE_ACTIVE, MSIE_NAMES or MSIE_SAME, in that order of
    // precedence.
    int IsEqual(const MirelServerItem& other) const;
    // Clears seen here and in the whole subtree.
    void BeginUpdate();
    void UpdateNames(const MirelServerItem& other);
    void UpdateActive(const MirelServerItem& other);
    // Takes over both texts and the active mark; true when anything differed.
    bool TakeOver(const MirelServerItem& other);

    // Looks the received item up among the children (see the .cpp).
    MSIFind Find(const MirelServerItem& received, int& row, bool& changed);
    // Row of the first child identical to item, or -1. hint is the row to try
    // first (the merges walk children in order, so it is nearly always right).
    int FindChild(const MirelServerItem& item, int hint = -1) const;

    // Removes and destroys the child at row; an invalid row does nothing.
    void RemoveChild(int row);
    // Removes and destroys the children in rows first..last; an invalid range
    // does nothing.
    void RemoveChildren(int first, int last);
    // The first run of adjacent children without the seen mark at or after
    // row from, in first..last; false when there is none.
    bool NextUnseenRun(int from, int& first, int& last) const;
    // Inserts at row (0..childCount) and takes ownership; the item's parent
    // must already be this item. On an invalid row the item is destroyed and
    // false returned.
    bool InsertChild(Owned item, int row);
    // When an identical child exists, it takes over the item's GUID, active
    // mark and texts, and the item stays with the caller; the result is 0 when
    // nothing differed and 1 otherwise. Otherwise the item is adopted (the
    // pointer is moved from) and the result is 1.
    int appendChild(Owned& item);
    // Appends without looking for an identical child.
    void AdoptChild(Owned item);
    // Detaches every child and hands them to the caller.
    std::vector<Owned> TakeChildren();
    // Destroys all children.
    void Clear();

    // True when item is this one or lies below it.
    bool Contains(const MirelServerItem* item) const;

private:
    void InvalidateIndex() const;
    void BuildIndex() const;
    void IndexInsert(int row) const;
    int IndexFind(const MirelServerItem& item) const;
};

// Gathers the changed rows of one parent during a merge so that each run of
// adjacent rows is announced once; announce(first, last) is called on Flush
// and when a row does not continue the run.
template <typename Announce>
class ChangedRowRun {
public:
    explicit ChangedRowRun(Announce announce) : announce_(announce) {}

    void Add(int row)
    {
        if (first_ >= 0 && row == last_ + 1) {
            last_ = row;
            return;
        }
        Flush();
        first_ = last_ = row;
    }

    void Flush()
    {
        if (first_ >= 0)
            announce_(first_, last_);
        first_ = last_ = -1;
    }

private:
    Announce announce_;
    int first_ = -1;
    int last_ = -1;
};
