/*
 * Builds the main frame's seven notebook pages, sizes the frame to the largest of them, and
 * connects every control to its virtual handler. The constructor builds the pages, runs
 * fitToPages, opens the frame at no less than the resulting minimum, and binds last. fitToPages
 * can run again whenever something shows or hides above the notebook. The Layout override keeps
 * the sizer from being laid out below the minimum client size that fitToPages sets.
 */
#include "gui/generated/fraMirvo.h"

#include "gui/layoutMinimum.h"

#include <algorithm>

// One list for both directions, so the destructor undoes exactly what the
// constructor connected.
template <class Link>
void fraMirvo::eventConnections(Link link) {
    // The member pointers name virtual functions, so binding them with this as the handler object
    // reaches the main window's overrides, not the defaults declared in the header.
    link(startGameButton, wxEVT_BUTTON, &fraMirvo::onStartGame);
    link(pad1UpChoice, wxEVT_CHOICE, &fraMirvo::onPad1Up);
    link(pad1DownChoice, wxEVT_CHOICE, &fraMirvo::onPad1Down);
    link(pad1LeftChoice, wxEVT_CHOICE, &fraMirvo::onPad1Left);
    link(pad1RightChoice, wxEVT_CHOICE, &fraMirvo::onPad1Right);
    link(pad1AChoice, wxEVT_CHOICE, &fraMirvo::onPad1A);
    link(pad1BChoice, wxEVT_CHOICE, &fraMirvo::onPad1B);
    link(pad1SelectChoice, wxEVT_CHOICE, &fraMirvo::onPad1Select);
    link(pad1StartChoice, wxEVT_CHOICE, &fraMirvo::onPad1Start);
    link(pad2UpChoice, wxEVT_CHOICE, &fraMirvo::onPad2Up);
    link(pad2DownChoice, wxEVT_CHOICE, &fraMirvo::onPad2Down);
    link(pad2LeftChoice, wxEVT_CHOICE, &fraMirvo::onPad2Left);
    link(pad2RightChoice, wxEVT_CHOICE, &fraMirvo::onPad2Right);
    link(pad2AChoice, wxEVT_CHOICE, &fraMirvo::onPad2A);
    link(pad2BChoice, wxEVT_CHOICE, &fraMirvo::onPad2B);
    link(pad2SelectChoice, wxEVT_CHOICE, &fraMirvo::onPad2Select);
    link(pad2StartChoice, wxEVT_CHOICE, &fraMirvo::onPad2Start);
    link(endGameKeyChoice, wxEVT_CHOICE, &fraMirvo::onHotKeyEndGame);
    link(saveStateKeyChoice, wxEVT_CHOICE, &fraMirvo::onHotKeySaveState);
    link(loadStateKeyChoice, wxEVT_CHOICE, &fraMirvo::onHotKeyLoadState);
    link(screenCaptureKeyChoice, wxEVT_CHOICE, &fraMirvo::onHotKeyScreenCapture);
    link(generateDataKeyChoice, wxEVT_CHOICE, &fraMirvo::onHotKeyGenerateData);
    link(pauseKeyChoice, wxEVT_CHOICE, &fraMirvo::onHotKeyPause);
    link(runFrameKeyChoice, wxEVT_CHOICE, &fraMirvo::onHotKeyRunFrame);
    link(contCaptureKeyChoice, wxEVT_CHOICE, &fraMirvo::onHotKeyContCapture);
    link(size1xRadio, wxEVT_RADIOBUTTON, &fraMirvo::onSize1x);
    link(size2xRadio, wxEVT_RADIOBUTTON, &fraMirvo::onSize2x);
    link(size4xRadio, wxEVT_RADIOBUTTON, &fraMirvo::onSize4x);
    link(sizeCustomRadio, wxEVT_RADIOBUTTON, &fraMirvo::onSizeCustom);
    link(customWidthText, wxEVT_TEXT, &fraMirvo::onCustomWidth);
    link(customHeightText, wxEVT_TEXT, &fraMirvo::onCustomHeight);
    link(captureRateSpin, wxEVT_SPINCTRL, &fraMirvo::onCaptureRate);
    link(useGraphicsPackCheck, wxEVT_CHECKBOX, &fraMirvo::onUseGraphicsPack);
    link(recordModeRadioBox, wxEVT_RADIOBOX, &fraMirvo::onRecordMode);
    link(ignoreEdgeTilesCheck, wxEVT_CHECKBOX, &fraMirvo::onIgnoreEdgeTiles);
    link(chrRamNoMatchCheck, wxEVT_CHECKBOX, &fraMirvo::onChrRamNoMatch);
    link(useAudioPackCheck, wxEVT_CHECKBOX, &fraMirvo::onUseAudioPack);
    link(loadPackDataButton, wxEVT_BUTTON, &fraMirvo::onLoadPackData);
    link(savePackDataButton, wxEVT_BUTTON, &fraMirvo::onSavePackData);
    // Three sources share one handler.
    link(scale1xRadio, wxEVT_RADIOBUTTON, &fraMirvo::onPackScale);
    link(scale2xRadio, wxEVT_RADIOBUTTON, &fraMirvo::onPackScale);
    link(scale4xRadio, wxEVT_RADIOBUTTON, &fraMirvo::onPackScale);
    link(showAllTilesCheck, wxEVT_CHECKBOX, &fraMirvo::onShowAllTiles);
    link(screenShotChoice, wxEVT_CHOICE, &fraMirvo::onScreenShotChoice);
    link(optimizeButton, wxEVT_BUTTON, &fraMirvo::onOptimize);
    link(tileList, wxEVT_LISTBOX, &fraMirvo::onTileSelected);
    link(imageChoice, wxEVT_CHOICE, &fraMirvo::onImageChoice);
    link(imageFilePicker, wxEVT_FILEPICKER_CHANGED, &fraMirvo::onImageFilePicked);
    link(removeImageButton, wxEVT_BUTTON, &fraMirvo::onRemoveImage);
    link(confirmSelectionButton, wxEVT_BUTTON, &fraMirvo::onConfirmSelection);
    link(cancelSelectionButton, wxEVT_BUTTON, &fraMirvo::onCancelSelection);
    link(autoGenerateButton, wxEVT_BUTTON, &fraMirvo::onAutoGenerate);
    link(batchMappingButton, wxEVT_BUTTON, &fraMirvo::onBatchMapping);
    link(mapDarkPaletteButton, wxEVT_BUTTON, &fraMirvo::onMapDarkPalette);
    link(customizePaletteButton, wxEVT_BUTTON, &fraMirvo::onCustomizePalette);
    // The image panel is bound twice: clicks go to onImageClick and drawing goes to onImagePaint.
    link(imagePanel, wxEVT_LEFT_DOWN, &fraMirvo::onImageClick);
    link(loadAudioPackButton, wxEVT_BUTTON, &fraMirvo::onLoadAudioPack);
    link(saveAudioPackButton, wxEVT_BUTTON, &fraMirvo::onSaveAudioPack);
    link(ruleList, wxEVT_LIST_ITEM_SELECTED, &fraMirvo::onRuleSelected);
    link(audioFilePicker, wxEVT_FILEPICKER_CHANGED, &fraMirvo::onAudioFilePicked);
    link(addRuleButton, wxEVT_BUTTON, &fraMirvo::onAddRule);
    link(modifyRuleButton, wxEVT_BUTTON, &fraMirvo::onModifyRule);
    link(deleteRuleButton, wxEVT_BUTTON, &fraMirvo::onDeleteRule);
    link(screenShotPanel, wxEVT_PAINT, &fraMirvo::onScreenShotPaint);
    link(tilePreviewPanel, wxEVT_PAINT, &fraMirvo::onTilePreviewPaint);
    link(imagePanel, wxEVT_PAINT, &fraMirvo::onImagePaint);
}

fraMirvo::fraMirvo(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxFrame(parent, id, title, pos, size, style) {
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    notebook = new wxNotebook(this, wxID_ANY);
    // Passing true selects this page. The other pages are added unselected, and their tabs show in
    // the order they are added.
    notebook->AddPage(buildGeneralPage(), "General", true);
    notebook->AddPage(buildInputPage(), "Input");
    notebook->AddPage(buildVideoPage(), "Video");
    notebook->AddPage(buildAudioPage(), "Audio");
    notebook->AddPage(buildGraphicsPackPage(), "Graphics Pack Editor");
    notebook->AddPage(buildAudioPackPage(), "Audio Pack Editor");
    notebook->AddPage(buildRamViewerPage(), "RAM Viewer");
    // The notebook has a 5-pixel border on all sides, and the frame's minimum includes it through
    // the sizer's minimum.
    frameSizer->Add(notebook, 1, wxEXPAND | wxALL, 5);
    SetSizer(frameSizer);
    // This runs before the opening size is chosen, so GetMinSize below already holds the largest
    // page's needs.
    fitToPages();
    // GTK's controls are wider than their nominal widths, so the frame may open larger
    // than asked.
    wxSize opening = size;
    // Each side grows separately. Asked for 800×600 with a minimum of 900×550, the frame opens at
    // 900×600. With wxDefaultSize (-1×-1), both sides are raised and it opens at the minimum.
    opening.IncTo(GetMinSize());
    SetSize(opening);
    // This calls the override below, so the sizer gets at least the minimum client size.
    Layout();
    Centre(wxBOTH);

    // The generic lambda parameters let one lambda take every event tag and handler type in the
    // list.
    eventConnections(
        [this](wxEvtHandler* control, const auto& type, auto handler) { control->Bind(type, handler, this); });
}

// No page may be shrunk until its controls overlap or vanish.
void fraMirvo::fitToPages() {
    // above sums the minimum heights of the shown sizer children other than the notebook. While
    // the notebook is the only one shown, above stays 0 and the lists keep their full heights.
    int above = 0;
    for (wxSizerItem* item : GetSizer()->GetChildren())
        if (item->IsShown() && item->GetWindow() != notebook) above += item->GetWindow()->GetEffectiveMinSize().y;
    const struct {
        wxWindow* list;
        int height;
    } lists[] = {{tileList, tileListHeight}, {ruleList, ruleListHeight}};
    for (const auto& l : lists)
        l.list->SetMinSize(wxSize(l.list->GetMinSize().x, std::max(l.height / 2, l.height - above)));
    wxSize pageMinimum;
    // IncTo keeps the larger width and the larger height separately. Pages of 600×400 and 500×450
    // give 600×450, a size that no single page needs.
    for (size_t page = 0; page < notebook->GetPageCount(); ++page)
        pageMinimum.IncTo(layoutMinimum(notebook->GetPage(page)->GetSizer()));
    // CalcSizeFromPage adds the notebook's tabs and frame to the page size.
    notebook->SetMinSize(notebook->CalcSizeFromPage(pageMinimum));
    // Not bounded by the screen, as the fitting size is: laid out at less, the controls
    // would get less than GTK draws them in.
    SetMinClientSize(GetSizer()->GetMinSize());
    growToAtLeast(this, GetMinSize());
}

// The sizer is laid out at the client size, raised on each side to the minimum client size. A
// 700×500 client with an 800×450 minimum is laid out at 800×500, and the rightmost 100 pixels fall
// outside the window. The base frame's layout is never called.
bool fraMirvo::Layout() {
    wxSize size = GetClientSize();
    size.IncTo(GetMinClientSize());
    GetSizer()->SetDimension(wxPoint(0, 0), size);
    // It reports success whenever it returns, since the sizer has been laid out.
    return true;
}

// Unbind must match the event, handler and object of each Bind call, and the shared list with the
// same this provides exactly that.
fraMirvo::~fraMirvo() {
    eventConnections(
        [this](wxEvtHandler* control, const auto& type, auto handler) { control->Unbind(type, handler, this); });
}
