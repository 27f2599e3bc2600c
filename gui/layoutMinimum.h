#pragma once
#include <wx/sizer.h>

// The smallest size at which a box sizer gives every item at least the minimum the
// item reports, so that nothing is pushed past its edge or over a neighbour. The
// sizer's own minimum also keeps its stretch factors' ratios and can ask for much
// more: a row of stretch 1 among rows of stretch 2 doubles the column's minimum.
wxSize layoutMinimum(wxSizer* sizer);

// Grows the window to at least this size, never shrinking it, and lays it out again:
// after its controls grew with what they were filled with.
void growToAtLeast(wxWindow* window, const wxSize& least);
