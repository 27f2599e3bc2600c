/*
 * Creates each control with the window as its parent and places it in a box sizer. add is the
 * single point that applies the shared border, and every helper except addBox and newPanel goes
 * through it.
 */
#include "gui/generated/controlBoxes.h"

#include <algorithm>

#include "gui/fittedFilePicker.h"

namespace controlBoxes {

void add(wxSizer* box, wxWindow* control, int stretch, int flags) {
    // wxALL is always joined to the caller's flags, so two neighbouring controls sit 10 pixels
    // apart, 5 from each.
    box->Add(control, stretch, wxALL | flags, border);
}

wxBoxSizer* addBox(wxSizer* parent, int orientation, int stretch, bool expand) {
    auto* box = new wxBoxSizer(orientation);
    // A nested box gets no border, since its controls carry their own.
    parent->Add(box, stretch, expand ? wxEXPAND : 0);
    return box;
}

wxPanel* newPanel(wxWindow* parent) {
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

wxPanel* addPanel(wxWindow* parent, wxSizer* box, int stretch) {
    wxPanel* panel = newPanel(parent);
    add(box, panel, stretch, wxEXPAND);
    return panel;
}

wxStaticText* addLabel(wxWindow* parent, wxSizer* box, const wxString& text, int stretch) {
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    add(box, label, stretch);
    return label;
}

wxButton* addButton(wxWindow* parent, wxSizer* box, const wxString& text) {
    auto* button = new wxButton(parent, wxID_ANY, text);
    add(box, button);
    return button;
}

wxTextCtrl* addText(wxWindow* parent, wxSizer* box, int width, const wxString& value, int stretch) {
    auto* text = new wxTextCtrl(parent, wxID_ANY, value, wxDefaultPosition, wxSize(width, -1));
    add(box, text, stretch);
    return text;
}

wxChoice* addChoice(wxWindow* parent, wxSizer* box, int flags, int stretch) {
    auto* choice = new wxChoice(parent, wxID_ANY);
    add(box, choice, stretch, flags);
    return choice;
}

void setLeastWidth(wxWindow* control, int width) {
    // A height of -1 leaves the minimum height unset. For example, a best width of 90 with a width
    // of 130 gives 130, and a best width of 160 keeps 160.
    control->SetMinSize(wxSize(std::max(width, control->GetBestSize().x), -1));
}

wxFilePickerCtrl* addFilePicker(wxWindow* parent, wxSizer* box, const wxString& wildcard, long extraStyle,
                                int stretch) {
    auto* picker =
        new fittedFilePicker(parent, "Select a file", wildcard, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | extraStyle);
    add(box, picker, stretch);
    return picker;
}

}  // namespace controlBoxes
