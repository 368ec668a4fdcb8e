/*
 * Draws an address-list cell as background, edge lines and text, in that order, so that the fill
 * does not erase the lines. The column argument selects the text alignment, the extra left line
 * and whether a disabled cell looks different.
 */
#include "AddressCellPainting.h"

#include "ItemColors.h"
#include "RowHoverTracker.h"

#include <QPainter>

namespace AddressCellPainting {

void Paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
           const QFont& font, const RowHoverTracker* hover, Column column)
{
    const QRect cell = option.rect;

    QColor textColor = c_TextColor;
    if (!RowHoverTracker::PaintHighlight(painter, option, index.row(), hover, &textColor)) {
        // Only the number column shows the disabled colour; a disabled address cell keeps the
        // ordinary background.
        const bool disabledNumber = column == Column::Number && !(option.state & QStyle::State_Enabled);
        painter->fillRect(cell, disabledNumber ? b_ItemBackgroundColor_v2 : b_ItemBackgroundColor_v1);
    }

    const QPen previousPen = painter->pen();
    // The order of the lines decides the shared corner pixels: the blue right edge overdraws the
    // white bottom one, and the grey top edge overdraws the blue at the top right.
    painter->setPen(QPen(QColor(255, 255, 255), 1));
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->setPen(QPen(QColor(160, 185, 225), 1));
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->setPen(QPen(QColor(179, 179, 179), 1));
    painter->drawLine(cell.topLeft(), cell.topRight());
    if (column == Column::Address)
        painter->drawLine(cell.topLeft(), cell.bottomLeft());

    const QFont previousFont = painter->font();
    painter->setFont(font);
    painter->setPen(textColor);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (column == Column::Number)
        painter->drawText(cell, Qt::AlignCenter, text);
    else
        painter->drawText(cell.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->setFont(previousFont);
    painter->setPen(previousPen);
}

} // namespace AddressCellPainting
