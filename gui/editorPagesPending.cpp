// The editor pages' handlers until each page gets its own file (pageGraphicsPack.cpp,
// pageAudioPack.cpp): each page takes its whole group from here.
#include "gui/fraMirvoImp.h"

// Graphics Pack Editor page: the button that opens the batch-mapping dialog

void fraMirvoImp::onBatchMapping(wxCommandEvent& event) {}
