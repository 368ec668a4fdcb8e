#pragma once

#include <QFont>
#include <QPixmap>
#include <QStyledItemDelegate>

// Painter of the repository tree. The decoration value is the item kind:
// 0 project, 1 configuration set, 2 active configuration, 3 inactive
// configuration; configurations get their picture in the band x 40..59.
class TreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // parent: owner and view painted for; may be null (the main window passes none).
    explicit TreeDelegate(QWidget* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont m_font;
    QWidget* m_view;
    QPixmap m_active;
    QPixmap m_inactive;
};
