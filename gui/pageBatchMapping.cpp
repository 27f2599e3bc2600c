// The Graphics Pack Editor page's "Batch mapping" button.
#include <memory>

#include "gui/batchMapImp.h"
#include "gui/fraMirvoImp.h"

// Only the dialog's "Cancel" (0) leaves the page as it was; "Add mappings" and the
// close box refresh it.
void fraMirvoImp::onBatchMapping(wxCommandEvent&) {
    auto dialog = std::make_unique<batchMapImp>();
    batchMapWindow = dialog.get();
    const int result = dialog->ShowModal();
    batchMapWindow = nullptr;
    if (result != 0) refreshPackEditor();
}
