/*
 * Caps choices and name fields at about 48 character widths. On GTK 3 it also ellipsizes long
 * entries and limits GTK's measuring to the shown item; elsewhere those two steps do nothing.
 */
#include "gui/choiceSizing.h"

#include <algorithm>

#include <wx/sizer.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

namespace {

constexpr int limitInCharacters = 48;
constexpr int leastCharacters = 8;

#ifdef __WXGTK3__
// A choice is a GtkComboBox whose child is the GtkCellView showing the chosen item.
void ellipsizeEntries(wxChoice* choice) {
    // Every text renderer of the choice cuts its text at the end; the list returned by GTK is
    // freed afterwards.
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(choice->GetHandle()));
    for (GList* cell = cells; cell; cell = cell->next)
        if (GTK_IS_CELL_RENDERER_TEXT(cell->data)) g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    g_list_free(cells);
}
#else
void ellipsizeEntries(wxChoice*) {}
#endif

}  // namespace

#ifdef __WXGTK3__
void measureShownItemOnly(wxChoice* choice) {
    // With fit-model off, the cell view sizes itself by the shown row alone.
    GtkWidget* cellView = gtk_bin_get_child(GTK_BIN(choice->GetHandle()));
    if (cellView && GTK_IS_CELL_VIEW(cellView)) gtk_cell_view_set_fit_model(GTK_CELL_VIEW(cellView), FALSE);
}
#else
void measureShownItemOnly(wxChoice*) {}
#endif

int choiceWidthLimit(const wxWindow* choice) { return choice->GetCharWidth() * limitInCharacters; }

void limitChoiceWidths(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        auto* choice = dynamic_cast<wxChoice*>(child);
        if (!choice) continue;
        ellipsizeEntries(choice);
        // The best size is the widest entry's: measured without the bounds set before.
        choice->SetMinSize(wxDefaultSize);
        choice->SetMaxSize(wxDefaultSize);
        choice->InvalidateBestSize();
        fitNameField(choice, choice, choice->GetBestSize());
    }
}

void fitNameField(wxWindow* field, wxWindow* measured, const wxSize& best) {
    const int width = std::min(best.x, choiceWidthLimit(field));
    wxSizer* row = field->GetContainingSizer();
    const wxSizerItem* item = row ? row->GetItem(field) : nullptr;
    const bool stretches = item && item->GetProportion() > 0;
    // For example, with a best width of 300 and a character width of 8, a stretching field gets a
    // minimum of 64 and a maximum of 300. A fixed field gets a minimum of 300 and no maximum.
    measured->SetMinSize(wxSize(stretches ? std::min(width, field->GetCharWidth() * leastCharacters) : width, best.y));
    field->SetMaxSize(stretches ? wxSize(width, -1) : wxDefaultSize);
}
