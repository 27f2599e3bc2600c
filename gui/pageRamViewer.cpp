#include <cstdio>

#include "core/globals.h"
#include "core/sysMemory.h"
#include "gui/columnWidths.h"
#include "gui/fieldText.h"
#include "gui/fraMirvoImp.h"
#include "gui/ramViewer.h"

void addRamGrid(wxListCtrl* list) {
    list->AppendColumn(wxEmptyString, wxLIST_FORMAT_LEFT);
    for (int c = 0; c < ramColumns; ++c) list->AppendColumn(wxString::Format("%x", c), wxLIST_FORMAT_LEFT);
    for (int r = 0; r < ramRows; ++r) list->InsertItem(r, wxString::Format("%x", r));
    // Wide enough for every marked byte, "ff(ff)" and the like in each digit (the value
    // shown before is the point of the marking), and for row labels ending in each digit.
    std::vector<std::vector<wxString>> widest;
    for (int digit = 0; digit < 16; ++digit) {
        widest.emplace_back(ramColumns + 1, wxString::Format("%x%x(%x%x)", digit, digit, digit, digit));
        widest.back()[0] = wxString::Format("%x", (digit % 8) * ramColumns + digit);
    }
    measureColumns(list, widest);
}

wxString getListCellText(wxListCtrl* list, long row, int column) { return list->GetItemText(row, column); }

std::string ramCellText(const std::string& shown, uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%x", value);
    const std::string old = shown.substr(0, shown.find('('));
    if (old.empty()) return text;
    if (old != text) return std::string(text) + "(" + old + ")";
    return shown;
}

// RAM is written by the CPU directly and is always current: no unit needs to catch up.
// Only cells whose text changes are written, so a pause with little RAM traffic
// redraws little of the list.
void fraMirvoImp::refreshRamViewer() {
    if (!gSysMemory) return;
    for (int r = 0; r < ramRows; ++r) {
        for (int c = 0; c < ramColumns; ++c) {
            const std::string shown = toBytes(getListCellText(ramList, r, c + 1));
            const std::string text = ramCellText(shown, gSysMemory->ram[r * ramColumns + c]);
            if (text != shown) ramList->SetItem(r, c + 1, fromBytes(text));
        }
    }
}
