/*
 * Paints the header in its base style, then lays a picture over section 0.
 */
#include "HeaderView.h"

#include <QPainter>

HeaderView::HeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent),
      m_picture(QStringLiteral(":/mainwindow/resources/autorization_options_20.svg"))
{
}

void HeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    // Undoes whatever the base painting changed, so the picture is drawn with the caller's painter
    // state.
    painter->restore();
    if (logicalIndex == 0 && !m_picture.isNull())
        painter->drawPixmap(QRect(0, 0, 20, 20), m_picture);
}
