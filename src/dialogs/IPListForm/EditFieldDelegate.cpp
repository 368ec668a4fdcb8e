/*
 * Paints the address column and edits it in place. Qt calls createEditor, fills the field through
 * setEditorData, places it with updateEditorGeometry and commits through setModelData. The same
 * pattern limits typing and guards the commit, so an incomplete address does not reach the model.
 */
#include "EditFieldDelegate.h"

#include "AddressCellPainting.h"
#include "IPModel.h"
#include "RowHoverTracker.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QRegExpValidator>

// The four numbers are offsets added to the cell's edges, not sizes: a negative right or bottom
// shrinks the editor.
EditFieldDelegate::EditFieldDelegate(QWidget* view, int left, int top, int right, int bottom)
    : QStyledItemDelegate(view),
      m_left(left),
      m_right(right),
      m_top(top),
      m_bottom(bottom),
      m_view(view),
      m_hover(RowHoverTracker::For(qobject_cast<QAbstractItemView*>(view)))
{
    m_font.setFamily(QStringLiteral("Ubuntu"));
    m_font.setPixelSize(12);
}

EditFieldDelegate::~EditFieldDelegate() = default;

QRegExp EditFieldDelegate::AddressPattern()
{
    // The branches cover 0-199 (leading zeros allowed, as in "007"), 200-249 and 250-255; "256"
    // fits none of them.
    const QString octet = QStringLiteral("(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
    const QString dot = QStringLiteral("\\.");
    return QRegExp(QStringLiteral("^") + octet + dot + octet + dot + octet + dot + octet + QStringLiteral("$"),
                   Qt::CaseSensitive);
}

bool EditFieldDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The tables take no keyboard focus themselves; make sure the editor has it.
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(object))
            edit->setFocus();
    }
    // The base filter handles the editor's Enter, Tab, Escape and loss of focus, so the event must
    // still reach it.
    return QStyledItemDelegate::eventFilter(object, event);
}

void EditFieldDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    AddressCellPainting::Paint(painter, option, index, m_font, m_hover, AddressCellPainting::Column::Address);
}

QWidget* EditFieldDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    edit->setFixedHeight(20);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edit->setTextMargins(13, 0, 0, 0);
    // Unfinished text such as "10.0." may be typed, but "300" is stopped at its last digit. The
    // editor owns the validator, so both are freed together.
    edit->setValidator(new QRegExpValidator(AddressPattern(), edit));
    return edit;
}

void EditFieldDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void EditFieldDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    auto* addresses = qobject_cast<IPModel*>(model);
    // A commit can come with half-typed text, for instance on loss of focus; the model then keeps
    // its old address.
    if (!edit || !addresses || !edit->hasAcceptableInput())
        return;
    addresses->ChangeIP(index.row(), edit->text());
}

void EditFieldDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    // Offsets 1, 2, -1, -2 turn a 100 x 24 cell into 98 x 20, moved by (1, 2). The fixed height
    // from createEditor prevails over any other height computed here.
    editor->setGeometry(option.rect.adjusted(m_left, m_top, m_right, m_bottom));
}
