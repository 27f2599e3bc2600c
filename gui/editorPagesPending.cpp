// The editor pages' handlers until each page gets its own file (pageGraphicsPack.cpp,
// pageAudioPack.cpp): each page takes its whole group from here.
#include "gui/fraMirvoImp.h"

// Graphics Pack Editor page: the button that opens the palette dialog

void fraMirvoImp::onCustomizePalette(wxCommandEvent& event) {}

// Audio Pack Editor page

void fraMirvoImp::onLoadAudioPack(wxCommandEvent& event) {}
void fraMirvoImp::onSaveAudioPack(wxCommandEvent& event) {}
void fraMirvoImp::onRuleSelected(wxListEvent& event) {}
void fraMirvoImp::onAudioFilePicked(wxFileDirPickerEvent& event) {}
void fraMirvoImp::onAddRule(wxCommandEvent& event) {}
void fraMirvoImp::onModifyRule(wxCommandEvent& event) {}
void fraMirvoImp::onDeleteRule(wxCommandEvent& event) {}
