#pragma once

#include <QFont>
#include <QRegExp>
#include <QStyledItemDelegate>

class RowHoverTracker;

// Painter and in-place editor of the address column of an address-list
// table. The editor accepts only a dotted quad of numbers 0..255.
class EditFieldDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // view: the table painted for and the delegate's parent; the four values
    // move the editor's edges relative to the cell.
    EditFieldDelegate(QWidget* view, int left, int top, int right, int bottom);
    ~EditFieldDelegate() override;

    // The pattern of a complete IPv4 address that the editor's validator uses.
    static QRegExp AddressPattern();

    bool eventFilter(QObject* object, QEvent* event) override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Writes a complete address back through IPModel::ChangeIP; anything the
    // validator does not accept as complete is not written.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    int m_left;
    int m_right;
    int m_top;
    int m_bottom;
    QFont m_font;
    QWidget* m_view;
    RowHoverTracker* m_hover;
};
