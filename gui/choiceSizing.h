#pragma once
#include <wx/choice.h>

// GTK measures a choice by laying out every one of its items, and does so again at each
// size request while the window is laid out: the Input page's 24 key choices of some 230
// items each made showing the main window take a second. This makes GTK measure only the
// item shown. The control's size does not change: the toolkit sets it from the widest of
// all the items, measured once when they are added. Elsewhere than on GTK 3, nothing.
void measureShownItemOnly(wxChoice* choice);

// The widest a choice of file or screen names grows: some 48 characters, room for the
// names "Auto generate" gives. A longer entry is shown cut, with an ellipsis, rather
// than widen the window past the screen.
int choiceWidthLimit(const wxWindow* choice);
// Every choice among the window's children as wide as its longest entry up to the
// limit; to be called again once they are filled.
void limitChoiceWidths(wxWindow* parent);
// A name field (a choice, or a file picker whose button shows the name, measured) as
// wide as its name, `best`, up to the limit. A field with a stretch in its row takes what
// the row leaves it up to that width, and at least a few characters: its name is cut
// rather than its row's neighbours squeezed.
void fitNameField(wxWindow* field, wxWindow* measured, const wxSize& best);
