/*
 * Paints a tree cell in layers: a background chosen by state, a picture band for configurations,
 * then the text on top. Unlike the table painter it takes hovering from the style's state alone,
 * without a tracker.
 */
#include "TreeDelegate.h"

#include "ItemColors.h"

#include <QPainter>

namespace {
// The picture band sits left of the configuration names, where the tree
// indents its third level.
constexpr int kBandLeft = 40;
constexpr int kBandWidth = 20;
} // namespace

TreeDelegate::TreeDelegate(QWidget* parent)
    : QStyledItemDelegate(parent),
      m_view(parent),
      m_active(QStringLiteral(":/mainwindow/resources/config_active.svg")),
      m_inactive(QStringLiteral(":/mainwindow/resources/config.svg"))
{
    m_font.setFamily(QStringLiteral("Ubuntu"));
    m_font.setPixelSize(12);
}

void TreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const int kind = index.data(Qt::DecorationRole).toInt();
    const QRect cell = option.rect;

    QColor textColor = c_TextColor;
    // Selected wins over hovered, so moving the mouse across the current item does not change its
    // colour.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(cell, b_ItemBackgroundSelectedColor);
        textColor = c_TextSelectedColor;
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(cell, b_ItemBackgroundHighlightColor);
        textColor = c_TextHighlightColor;
    } else {
        painter->fillRect(cell, b_ItemBackgroundColor);
        // Drawn after the plain fill, which would otherwise cover it; selected and hovered cells
        // have no border.
        painter->fillRect(QRect(cell.right() - 1, cell.top(), 2, cell.height()), c_RowBorderColor);
    }

    // A missing decoration value converts to 0, so such an item is painted without a picture.
    if (kind == 2 || kind == 3) {
        painter->save();
        // A pixmap brush tiles from the brush origin. Moving the origin to the band's corner, (40,
        // 60) for a row at top 60, makes the picture start there instead of being cut at an
        // arbitrary point.
        painter->setBrushOrigin(kBandLeft, cell.top());
        painter->fillRect(QRect(kBandLeft, cell.top(), kBandWidth, cell.height()),
                          QBrush(kind == 2 ? m_active : m_inactive));
        painter->restore();
    }

    const QPen previousPen = painter->pen();
    const QFont previousFont = painter->font();
    painter->setFont(m_font);
    painter->setPen(textColor);
    painter->drawText(cell.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->setFont(previousFont);
    painter->setPen(previousPen);
}
