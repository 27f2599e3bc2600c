#include "gui/layoutMinimum.h"

#include <algorithm>

namespace {

int along(const wxSize& size, int orientation) { return orientation == wxHORIZONTAL ? size.x : size.y; }

int borderAlong(const wxSizerItem* item, int orientation) {
    const int flags = item->GetFlag();
    const int sides = orientation == wxHORIZONTAL ? ((flags & wxLEFT) != 0) + ((flags & wxRIGHT) != 0)
                                                  : ((flags & wxTOP) != 0) + ((flags & wxBOTTOM) != 0);
    return sides * item->GetBorder();
}

// Along its own direction a box gives each item at least the item's minimum, where
// a nested box counts with its full minimum; across it, an expanded nested box gets
// all the space and only needs what its own items need.
int needed(wxSizer* sizer, int orientation) {
    auto* box = dynamic_cast<wxBoxSizer*>(sizer);
    if (!box) return along(sizer->GetMinSize(), orientation);
    const bool major = box->GetOrientation() == orientation;
    int total = 0;
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (!item->IsShown()) continue;
        const int size = !major && item->IsSizer() && (item->GetFlag() & wxEXPAND)
                             ? needed(item->GetSizer(), orientation) + borderAlong(item, orientation)
                             : along(item->GetMinSizeWithBorder(), orientation);
        total = major ? total + size : std::max(total, size);
    }
    return total;
}

}  // namespace

wxSize layoutMinimum(wxSizer* sizer) {
    sizer->GetMinSize();  // brings every item's cached minimum up to date
    return wxSize(needed(sizer, wxHORIZONTAL), needed(sizer, wxVERTICAL));
}

void growToAtLeast(wxWindow* window, const wxSize& least) {
    wxSize size = window->GetSize();
    size.IncTo(least);
    if (size != window->GetSize()) window->SetSize(size);
    window->Layout();
}
