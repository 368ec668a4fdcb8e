/*
 * Turns mouse events on a view's viewport into one remembered row, which painters read to colour
 * whole rows. Moves and scrolling lead to Follow, leaving leads to Clear, and both invalidate only
 * the strips that change. For hands each caller the same tracker for a given view, so its
 * delegates agree on the hovered row.
 */
#include "RowHoverTracker.h"

#include "ItemColors.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

bool RowHoverTracker::PaintHighlight(QPainter* painter, const QStyleOptionViewItem& option, int row,
                                     const RowHoverTracker* hover, QColor* textColor)
{
    // Selection is tested first, so a selected row keeps its colour while the mouse is over it.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, b_ItemBackgroundSelectedColor);
        *textColor = c_TextSelectedColor;
        return true;
    }
    if ((option.state & QStyle::State_MouseOver) || (hover && hover->HoveredRow() == row)) {
        painter->fillRect(option.rect, b_ItemBackgroundHighlightColor);
        *textColor = c_TextHighlightColor;
        return true;
    }
    return false;
}

RowHoverTracker* RowHoverTracker::For(QAbstractItemView* view)
{
    if (!view)
        return nullptr;
    // Only direct children are searched, so the tracker of a view nested inside this one is not
    // picked up.
    if (auto* existing = view->findChild<RowHoverTracker*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new RowHoverTracker(view);
}

RowHoverTracker::RowHoverTracker(QAbstractItemView* view)
    : QObject(view), m_view(view), m_viewport(view->viewport())
{
    // Without tracking, move events arrive only while a button is held.
    m_viewport->setMouseTracking(true);
    m_viewport->setAttribute(Qt::WA_Hover);
    m_viewport->installEventFilter(this);
    // Scrolling moves rows under a resting cursor.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowHoverTracker::FollowCursor);
}

bool RowHoverTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        Follow(static_cast<QMouseEvent*>(event)->pos());
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        Follow(static_cast<QHoverEvent*>(event)->pos());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        Clear();
        break;
    default:
        break;
    }
    // False lets the viewport process the event as usual; the tracker only listens.
    return false;
}

void RowHoverTracker::Follow(const QPoint& viewportPos)
{
    const QModelIndex index = m_view->indexAt(viewportPos);
    if (!index.isValid()) {
        Clear();
        return;
    }
    const QRect cell = m_view->visualRect(index);
    // The strip spans the viewport, not just the cell: a cell at top 40, height 20 in a 300-wide
    // viewport gives (0, 40, 300, 20).
    const QRect rowRect(0, cell.top(), m_viewport->width(), cell.height());
    // The rectangle is compared too, because scrolling or resizing can move a row whose number
    // stays the same.
    if (index.row() == m_row && rowRect == m_rowRect)
        return;
    // The old strip must be invalidated before m_rowRect is overwritten, or the former row would
    // keep its highlight.
    m_viewport->update(m_rowRect);
    m_row = index.row();
    m_rowRect = rowRect;
    m_viewport->update(m_rowRect);
}

void RowHoverTracker::FollowCursor()
{
    const QPoint pos = m_viewport->mapFromGlobal(QCursor::pos());
    if (m_viewport->underMouse() && m_viewport->rect().contains(pos))
        Follow(pos);
    else
        Clear();
}

void RowHoverTracker::Clear()
{
    if (m_row < 0)
        return;
    m_viewport->update(m_rowRect);
    m_row = -1;
    m_rowRect = QRect();
}
