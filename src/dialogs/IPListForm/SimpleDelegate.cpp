/*
 * Paints row-number cells by passing AddressCellPainting a fixed font, the table's hover tracker
 * and the Number column kind.
 */
#include "SimpleDelegate.h"

#include "AddressCellPainting.h"
#include "RowHoverTracker.h"

#include <QAbstractItemView>

// The cast gives null when view is not an item view.
SimpleDelegate::SimpleDelegate(QWidget* view)
    : QStyledItemDelegate(nullptr),
      m_view(view),
      m_hover(RowHoverTracker::For(qobject_cast<QAbstractItemView*>(view)))
{
    m_font.setFamily(QStringLiteral("Ubuntu"));
    m_font.setPixelSize(12);
}

void SimpleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    AddressCellPainting::Paint(painter, option, index, m_font, m_hover, AddressCellPainting::Column::Number);
}
