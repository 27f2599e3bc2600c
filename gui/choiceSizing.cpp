#include "gui/choiceSizing.h"

#include <algorithm>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

namespace {

constexpr int limitInCharacters = 48;

#ifdef __WXGTK3__
// A choice is a GtkComboBox whose child is the GtkCellView showing the chosen item.
void ellipsizeEntries(wxChoice* choice) {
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
        // The best size is the widest entry's: measured without the minimum set before.
        choice->SetMinSize(wxDefaultSize);
        choice->InvalidateBestSize();
        const wxSize best = choice->GetBestSize();
        choice->SetMinSize(wxSize(std::min(best.x, choiceWidthLimit(choice)), best.y));
    }
}
