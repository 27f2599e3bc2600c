#pragma once
#include <cstdint>
#include <string>

#include <wx/listctrl.h>

// The RAM Viewer page's grid: 128 rows of 16 bytes, column 0 holding the row labels.
constexpr int ramRows = 128;
constexpr int ramColumns = 16;

// Gives the list its 17 columns and its 128 labelled rows, the value cells empty.
void addRamGrid(wxListCtrl* list);
// The text of one cell of a list in report view.
wxString getListCellText(wxListCtrl* list, long row, int column);
// What a value cell shows once refreshed with the byte, given what it shows now: the
// byte as "%x", with the value shown before in parentheses when the byte changed
// ("7(5)"). A cell whose byte is unchanged keeps its text, marks and all.
std::string ramCellText(const std::string& shown, uint8_t value);
