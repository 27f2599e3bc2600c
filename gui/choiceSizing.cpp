#include "gui/choiceSizing.h"

#ifdef __WXGTK3__
#include <gtk/gtk.h>

// A choice is a GtkComboBox whose child is the GtkCellView showing the chosen item.
void measureShownItemOnly(wxChoice* choice) {
    GtkWidget* cellView = gtk_bin_get_child(GTK_BIN(choice->GetHandle()));
    if (cellView && GTK_IS_CELL_VIEW(cellView)) gtk_cell_view_set_fit_model(GTK_CELL_VIEW(cellView), FALSE);
}
#else
void measureShownItemOnly(wxChoice*) {}
#endif
