// The editor pages' handlers until each page gets its own file (pageGraphicsPack.cpp,
// pageAudioPack.cpp): each page takes its whole group from here.
#include "gui/fraMirvoImp.h"

// Graphics Pack Editor page

void fraMirvoImp::onLoadPackData(wxCommandEvent& event) {}
void fraMirvoImp::onSavePackData(wxCommandEvent& event) {}
void fraMirvoImp::onPackScale(wxCommandEvent& event) {}
void fraMirvoImp::onShowAllTiles(wxCommandEvent& event) {}
void fraMirvoImp::onScreenShotChoice(wxCommandEvent& event) {}
void fraMirvoImp::onOptimize(wxCommandEvent& event) {}
void fraMirvoImp::onTileSelected(wxCommandEvent& event) {}
void fraMirvoImp::onImageChoice(wxCommandEvent& event) {}
void fraMirvoImp::onImageFilePicked(wxFileDirPickerEvent& event) {}
void fraMirvoImp::onRemoveImage(wxCommandEvent& event) {}
void fraMirvoImp::onConfirmSelection(wxCommandEvent& event) {}
void fraMirvoImp::onCancelSelection(wxCommandEvent& event) {}
void fraMirvoImp::onAutoGenerate(wxCommandEvent& event) {}
void fraMirvoImp::onBatchMapping(wxCommandEvent& event) {}
void fraMirvoImp::onMapDarkPalette(wxCommandEvent& event) {}
void fraMirvoImp::onCustomizePalette(wxCommandEvent& event) {}
void fraMirvoImp::onImageClick(wxMouseEvent& event) {}

// Nothing writes the pack model's files yet, so a save is refused: the question
// before a game start then cancels, and no edit is lost.
bool fraMirvoImp::saveGraphicsPack() { return false; }

// Audio Pack Editor page

void fraMirvoImp::onLoadAudioPack(wxCommandEvent& event) {}
void fraMirvoImp::onSaveAudioPack(wxCommandEvent& event) {}
void fraMirvoImp::onRuleSelected(wxListEvent& event) {}
void fraMirvoImp::onAudioFilePicked(wxFileDirPickerEvent& event) {}
void fraMirvoImp::onAddRule(wxCommandEvent& event) {}
void fraMirvoImp::onModifyRule(wxCommandEvent& event) {}
void fraMirvoImp::onDeleteRule(wxCommandEvent& event) {}
