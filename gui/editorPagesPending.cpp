// The editor pages' handlers until each page gets its own file (pageGraphicsPack.cpp,
// pageAudioPack.cpp): each page takes its whole group from here.
#include "gui/fraMirvoImp.h"

// Graphics Pack Editor page: the two buttons that open dialogs

void fraMirvoImp::onBatchMapping(wxCommandEvent& event) {}
void fraMirvoImp::onCustomizePalette(wxCommandEvent& event) {}
