#pragma once
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The generated windows' way of placing a control: a border of 5 on all sides, no
// stretch and no expansion unless asked; nested boxes are expanded and have no border.
namespace controlBoxes {

constexpr int border = 5;

void add(wxSizer* box, wxWindow* control, int stretch = 0, int flags = 0);
wxBoxSizer* addBox(wxSizer* parent, int orientation, int stretch, bool expand = true);
wxPanel* newPanel(wxWindow* parent);
wxPanel* addPanel(wxWindow* parent, wxSizer* box, int stretch);
wxStaticText* addLabel(wxWindow* parent, wxSizer* box, const wxString& text, int stretch = 0);
wxButton* addButton(wxWindow* parent, wxSizer* box, const wxString& text);
wxTextCtrl* addText(wxWindow* parent, wxSizer* box, int width, const wxString& value = wxEmptyString,
                    int stretch = 0);
wxChoice* addChoice(wxWindow* parent, wxSizer* box, int flags = 0, int stretch = 0);
// A minimum width that never cuts the control's own text: a label wider than the
// column it lines up with keeps its whole text.
void setLeastWidth(wxWindow* control, int width);
// Opens a file that must exist; extraStyle adds the path field.
wxFilePickerCtrl* addFilePicker(wxWindow* parent, wxSizer* box, const wxString& wildcard, long extraStyle,
                                int stretch = 0);

}  // namespace controlBoxes
