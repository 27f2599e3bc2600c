#include <cstdio>

#include "core/globals.h"
#include "core/sysMemory.h"
#include "gui/fieldText.h"
#include "gui/fraMirvoImp.h"
#include "gui/ramViewer.h"

namespace {

constexpr int ramColumnWidth = 35;

}  // namespace

void addRamGrid(wxListCtrl* list) {
    list->AppendColumn(wxEmptyString, wxLIST_FORMAT_LEFT, ramColumnWidth);
    for (int c = 0; c < ramColumns; ++c)
        list->AppendColumn(wxString::Format("%x", c), wxLIST_FORMAT_LEFT, ramColumnWidth);
    for (int r = 0; r < ramRows; ++r) list->InsertItem(r, wxString::Format("%x", r));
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
