#pragma once

#include "TableType.h"

#include <QFont>
#include <QImage>
#include <QStyledItemDelegate>

class RowHoverTracker;

// Painter of the working-set and users tables: a status image in column 0
// (from the decoration value as bool), whole-row hover and selection colours,
// a light-blue right border on normal cells.
class TableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // parent: the table view painted for (also the owner); the type chooses the images.
    TableDelegate(TableType type, QWidget* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont m_font;
    QWidget* m_view;
    QImage m_flagOn;
    QImage m_flagOff;
    RowHoverTracker* m_hover;
};
