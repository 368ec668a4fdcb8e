/*
 * Paints a cell in layers: background, the status image in column 0, then the text. Selected and
 * hovered rows are coloured by RowHoverTracker; only when that paints nothing does the plain or
 * disabled look apply.
 */
#include "TableDelegate.h"

#include "ItemColors.h"
#include "RowHoverTracker.h"

#include <QAbstractItemView>
#include <QPainter>

// A parent that is not an item view makes the cast null, and m_hover with it; hovering then rests
// on the style's state alone.
TableDelegate::TableDelegate(TableType type, QWidget* parent)
    : QStyledItemDelegate(parent),
      m_view(parent),
      m_hover(RowHoverTracker::For(qobject_cast<QAbstractItemView*>(parent)))
{
    m_font.setFamily(QStringLiteral("Ubuntu"));
    m_font.setPixelSize(12);
    switch (type) {
    case TT_WorkingSet:
        m_flagOn.load(QStringLiteral(":/mainwindow/resources/config_active.svg"));
        m_flagOff.load(QStringLiteral(":/mainwindow/resources/config.svg"));
        break;
    case TT_Users:
        m_flagOn.load(QStringLiteral(":/mainwindow/resources/user_blocked_16.svg"));
        m_flagOff.load(QStringLiteral(":/mainwindow/resources/user_available_16.svg"));
        break;
    }
}

void TableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool flag = index.data(Qt::DecorationRole).toBool();
    const QRect cell = option.rect;

    QColor textColor = c_TextColor;
    if (!RowHoverTracker::PaintHighlight(painter, option, index.row(), m_hover, &textColor)) {
        if (!(option.state & QStyle::State_Enabled)) {
            painter->fillRect(cell, b_ItemBackgroundColor_v2);
        } else {
            painter->fillRect(cell, b_ItemBackgroundColor);
            // QRect::right() is left + width - 1, so the strip covers the cell's last two pixels:
            // 98 and 99 for a cell 100 wide at x 0.
            painter->fillRect(QRect(cell.right() - 1, cell.top(), 2, cell.height()), c_RowBorderColor);
        }
    }

    QRect textArea = cell;
    if (index.column() == 0) {
        const QImage& image = flag ? m_flagOn : m_flagOff;
        if (!image.isNull())
            painter->drawImage(cell.topLeft(), image);
        // The room is reserved even when the image failed to load, so names stay aligned: column 0
        // text starts 24 pixels in (20 + 4), other columns 4.
        textArea.setLeft(cell.left() + 20);
    }
    textArea.setLeft(textArea.left() + 4);

    // The same painter goes on to the next cells, so the pen and font are put back afterwards.
    const QPen previousPen = painter->pen();
    const QFont previousFont = painter->font();
    painter->setFont(m_font);
    painter->setPen(textColor);
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->setFont(previousFont);
    painter->setPen(previousPen);
}
