#pragma once

#include <QObject>
#include <QRect>

class QAbstractItemView;
class QColor;
class QPainter;
class QStyleOptionViewItem;

// Remembers which row of a table view lies under the mouse, from the
// viewport's own mouse events, and repaints only the rows whose state
// changes. Painters read HoveredRow() and never ask the view to repaint
// while painting (which would repaint for ever under a resting cursor).
class RowHoverTracker : public QObject
{
    Q_OBJECT

public:
    // The tracker of the view, made on first use as a child of the view
    // (so it lives as long as the view). Null for a null view.
    static RowHoverTracker* For(QAbstractItemView* view);

    // Row under the mouse, -1 when none.
    int HoveredRow() const { return m_row; }

    // Fills a cell of a selected or hovered row (hovered by the style's state
    // or by the tracker, which may be null) and sets its text colour. False,
    // with nothing painted, for any other row: each table has its own plain look.
    static bool PaintHighlight(QPainter* painter, const QStyleOptionViewItem& option, int row,
                               const RowHoverTracker* hover, QColor* textColor);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit RowHoverTracker(QAbstractItemView* view);

    void Follow(const QPoint& viewportPos);
    void FollowCursor();
    void Clear();

    // The tracker is a child of the view and dies with it. The view is only
    // asked while handling mouse moves; leaving (also sent while the view is
    // being torn down) needs nothing but the viewport and the remembered
    // row rectangle.
    QAbstractItemView* m_view;
    QWidget* m_viewport;
    int m_row = -1;
    QRect m_rowRect; // in viewport coordinates
};
