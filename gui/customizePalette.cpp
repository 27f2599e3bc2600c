#include <algorithm>
#include <iterator>

#include "gui/fraMirvoImp.h"
#include "gui/paletteDialogImp.h"
#include "video/video.h"

// The palette is saved with the graphics pack, so an edit is a pack edit. A running
// game waits inside this handler while the dialog is open; its tile cache sees the new
// palette at its next frame.
void fraMirvoImp::onCustomizePalette(wxCommandEvent& event) {
    uint32_t before[64];
    std::copy(std::begin(gVideo->palette), std::end(gVideo->palette), before);
    paletteWindow = new paletteDialogImp;
    const int result = paletteWindow->ShowModal();
    if (!std::equal(std::begin(before), std::end(before), std::begin(gVideo->palette))) graphicsPackModified = true;
    if (result != 0) refreshPackEditor();
    paletteWindow->Destroy();
    paletteWindow = nullptr;
}
