#pragma once

#include <QFont>
#include <QStyledItemDelegate>

class RowHoverTracker;

// Painter of the row-number column of an address-list table.
class SimpleDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // view: the table painted for (not owned; the delegate has no parent).
    explicit SimpleDelegate(QWidget* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont m_font;
    QWidget* m_view;
    RowHoverTracker* m_hover;
};
