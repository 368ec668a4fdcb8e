// The merge of a received item's children into an existing item's children,
// shared by the repository tree and the working-set table.
//
// Children are matched by identity. A matched child keeps its row and takes
// over the received texts and active mark; received children without a match
// are appended at the end; existing children the received item no longer has
// are removed. Rows keep their order, so the views keep their selection and
// expansion. Every change is announced to the model's side, Rows, which
// provides:
//   void Changed(int first, int last)        rows whose texts or mark changed
//   void BeginInsert(int row), EndInsert()    one row appended at row
//   void BeginRemove(int first, int last), EndRemove()
//   void Leaving(const MirelServerItem& item) a row about to be removed
//   void Adopting(MirelServerItem& item)      a received item about to be appended
//   void Descend(MirelServerItem& kept, MirelServerItem& received, int row)
//                                             a matched child, for a merge of
//                                             its own children (or nothing)
// Announcements under one parent come in this order: changed and new rows in
// the received order (the rows stay stable meanwhile, since only appends
// happen), the descent into each matched child right after it, then the
// removals.
#pragma once

#include <utility>
#include <vector>

#include "mirelserveritem.h"

// Removes every child of parent whose seen mark is clear; a run of adjacent
// rows is announced and removed at once.
template <typename Rows>
void RemoveUnseenRows(MirelServerItem& parent, Rows& rows)
{
    int first = 0, last = 0;
    while (parent.NextUnseenRun(first, first, last)) {
        rows.BeginRemove(first, last);
        for (int r = first; r <= last; ++r)
            rows.Leaving(*parent.child(r));
        parent.RemoveChildren(first, last);
        rows.EndRemove();
    }
}

// Merges incoming (the received children, taken from their parent) into
// existing's children. The received items that are appended move into
// existing; the rest are destroyed with incoming.
template <typename Rows>
void MergeChildRows(MirelServerItem& existing, std::vector<MirelServerItem::Owned> incoming, Rows& rows)
{
    for (int i = 0; i < existing.childCount(); ++i)
        existing.child(i)->seen = false;

    ChangedRowRun changed([&rows](int first, int last) { rows.Changed(first, last); });

    int hint = 0;
    for (auto& x : incoming) {
        const int m = existing.FindChild(*x, hint);
        if (m >= 0) {
            hint = m + 1;
            MirelServerItem* c = existing.child(m);
            if (c->TakeOver(*x))
                changed.Add(m);
            c->seen = true;
            if (c->childCount() > 0 || x->childCount() > 0) {
                changed.Flush();
                rows.Descend(*c, *x, m);
            }
        } else {
            changed.Flush();
            const int n = existing.childCount();
            rows.BeginInsert(n);
            x->seen = true;
            rows.Adopting(*x);
            existing.AdoptChild(std::move(x));
            rows.EndInsert();
            hint = n + 1;
        }
    }
    changed.Flush();

    RemoveUnseenRows(existing, rows);
}
