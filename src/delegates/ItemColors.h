#pragma once

#include <QBrush>
#include <QColor>

// Colours and brushes shared by the row painters of the item views.
// Created during static initialisation, only read afterwards.
extern const QColor c_TextColor;                    // normal text
extern const QColor c_TextHighlightColor;           // text of a hovered row
extern const QColor c_TextSelectedColor;            // text of a selected row
extern const QBrush b_ItemBackgroundColor;          // normal row
extern const QBrush b_ItemBackgroundColor_v1;       // address-list cell
extern const QBrush b_ItemBackgroundColor_v2;       // disabled row
extern const QBrush b_ItemBackgroundHighlightColor; // hovered row
extern const QBrush b_ItemBackgroundSelectedColor;  // selected row
extern const QColor c_RowBorderColor;               // light-blue right border of a row
