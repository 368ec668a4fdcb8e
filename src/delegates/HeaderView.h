#pragma once

#include <QHeaderView>
#include <QPixmap>

// Header that adds a 20 x 20 picture in the top-left corner of section 0.
class HeaderView : public QHeaderView
{
    Q_OBJECT

public:
    HeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QPixmap m_picture;
};
