#pragma once

#include <QStyleOptionViewItem>

class QPainter;
class RowHoverTracker;

// Shared look of the two columns of the address-list tables.
namespace AddressCellPainting {

enum class Column { Number, Address };

// Paints the background, the cell lines and the text of one cell.
void Paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
           const QFont& font, const RowHoverTracker* hover, Column column);

} // namespace AddressCellPainting
