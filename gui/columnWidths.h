#pragma once
#include <vector>

#include <wx/listctrl.h>

// The widths a report list's columns need to show their headings and the cells of
// these rows whole, as the list itself measures them. The rows are added after the
// list's own for the measure only; the columns keep the measured widths.
std::vector<int> measureColumns(wxListCtrl* list, const std::vector<std::vector<wxString>>& rows);

// Widths that fill the available width: every column gets at least its least width,
// and what is left is shared in proportion to the weights. With too little room the
// columns keep their least widths.
std::vector<int> fitColumnWidths(const std::vector<int>& least, const std::vector<int>& weights, int available);
