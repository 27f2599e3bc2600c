/*
 * measureColumns has the list size each column against its heading and some briefly appended rows;
 * fitColumnWidths then spreads the leftover width over those least widths by weight.
 */
#include "gui/columnWidths.h"

#include <algorithm>
#include <numeric>

std::vector<int> measureColumns(wxListCtrl* list, const std::vector<std::vector<wxString>>& rows) {
    const long first = list->GetItemCount();
    for (size_t r = 0; r < rows.size(); ++r) {
        const long row = list->InsertItem(first + static_cast<long>(r), wxEmptyString);
        for (size_t column = 0; column < rows[r].size(); ++column)
            list->SetItem(row, static_cast<int>(column), rows[r][column]);
    }
    std::vector<int> widths;
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        list->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        widths.push_back(list->GetColumnWidth(column));
    }
    // Each deletion shifts later rows up, so index first always holds the next appended row, and
    // the list's own rows stay.
    for (size_t r = 0; r < rows.size(); ++r) list->DeleteItem(first);
    return widths;
}

std::vector<int> fitColumnWidths(const std::vector<int>& least, const std::vector<int>& weights, int available) {
    std::vector<int> widths = least;
    const size_t count = std::min(least.size(), weights.size());
    const int spare = available - std::accumulate(least.begin(), least.end(), 0);
    long long totalWeight = 0;
    // Negative weights count as zero, here and in the loop below.
    for (size_t i = 0; i < count; ++i) totalWeight += std::max(weights[i], 0);
    if (spare <= 0 || totalWeight == 0) return widths;
    // The rounding's remainder goes to the last weighted column, so the sum is exact.
    int given = 0;
    size_t last = 0;
    for (size_t i = 0; i < count; ++i) {
        if (weights[i] <= 0) continue;
        // Example: least 50,50, weights 1,2 and available 110 give spare 10 and shares 3 and 6;
        // the last column takes the leftover 1, so the widths are 53 and 57.
        const int share = static_cast<int>(spare * static_cast<long long>(weights[i]) / totalWeight);
        widths[i] += share;
        given += share;
        last = i;
    }
    widths[last] += spare - given;
    return widths;
}
