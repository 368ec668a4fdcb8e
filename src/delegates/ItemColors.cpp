/*
 * Defines the palette shared by the row painters.
 */
#include "ItemColors.h"

// A namespace-scope const is internal by default; the extern declarations in the included header
// make these linkable from other files.
const QColor c_TextColor(51, 51, 51);
const QColor c_TextHighlightColor(51, 51, 51);
const QColor c_TextSelectedColor(255, 255, 255);
const QBrush b_ItemBackgroundColor(QColor(255, 255, 255));
const QBrush b_ItemBackgroundColor_v1(QColor(242, 242, 242));
const QBrush b_ItemBackgroundColor_v2(QColor(224, 224, 224));
const QBrush b_ItemBackgroundHighlightColor(QColor(200, 230, 225));
const QBrush b_ItemBackgroundSelectedColor(QColor(0, 113, 189));
const QColor c_RowBorderColor(160, 185, 225);
