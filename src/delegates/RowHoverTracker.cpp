#include "RowHoverTracker.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QScrollBar>

RowHoverTracker* RowHoverTracker::For(QAbstractItemView* view)
{
    if (!view)
        return nullptr;
    if (auto* existing = view->findChild<RowHoverTracker*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new RowHoverTracker(view);
}

RowHoverTracker::RowHoverTracker(QAbstractItemView* view) : QObject(view), m_view(view)
{
    QWidget* viewport = view->viewport();
    viewport->setMouseTracking(true);
    viewport->setAttribute(Qt::WA_Hover);
    viewport->installEventFilter(this);
    // Scrolling moves rows under a resting cursor.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowHoverTracker::FollowCursor);
}

bool RowHoverTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_view || watched != m_view->viewport())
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
        SetRow(-1);
        break;
    default:
        break;
    }
    return false;
}

void RowHoverTracker::Follow(const QPoint& viewportPos)
{
    const QModelIndex index = m_view->indexAt(viewportPos);
    SetRow(index.isValid() ? index.row() : -1);
}

void RowHoverTracker::FollowCursor()
{
    if (!m_view)
        return;
    QWidget* viewport = m_view->viewport();
    const QPoint pos = viewport->mapFromGlobal(QCursor::pos());
    if (viewport->underMouse() && viewport->rect().contains(pos))
        Follow(pos);
    else
        SetRow(-1);
}

void RowHoverTracker::SetRow(int row)
{
    if (row == m_row)
        return;
    const int previous = m_row;
    m_row = row;
    RepaintRow(previous);
    RepaintRow(row);
}

void RowHoverTracker::RepaintRow(int row)
{
    if (row < 0 || !m_view || !m_view->model())
        return;
    const QModelIndex first = m_view->model()->index(row, 0, m_view->rootIndex());
    const QRect cell = m_view->visualRect(first);
    if (cell.isEmpty())
        return;
    QWidget* viewport = m_view->viewport();
    viewport->update(QRect(0, cell.top(), viewport->width(), cell.height()));
}
