#include "gui/fraMirvoImp.h"

#include <wx/app.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/imagpcx.h>
#include <wx/imagpng.h>
#include <wx/imagpnm.h>
#include <wx/imagtga.h>
#include <wx/imagtiff.h>
#include <wx/imagxpm.h>
#include <wx/msgdlg.h>

#include "audio/audio.h"
#include "base/platform.h"
#include "core/apu.h"
#include "core/cartridge.h"
#include "core/coreLinks.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "core/ppu.h"
#include "core/sessionLinks.h"
#include "gui/choiceSizing.h"
#include "gui/fieldText.h"
#include "gui/fittedFilePicker.h"
#include "gui/ramViewer.h"
#include "video/video.h"

fraMirvoImp* gMainFrame = nullptr;

namespace {

// The window's events are served about once per frame while a game holds the GUI thread.
// The interval runs from the end of a service: after one that drew a whole page the
// game first catches up on its frames.
constexpr int64_t serviceInterval = 16000;  // microseconds
int64_t lastServiceEnd = -serviceInterval;      // the clock starts at 0 with its first reading

void serveWindowEvents() {
    if (monotonicMicroseconds() - lastServiceEnd < serviceInterval) return;
    // The handlers change what the PPU and APU read (renderer settings, the pack). Both
    // run behind the CPU, so they catch up first: dots already due keep the old values.
    if (gPpu) gPpu->sync();
    if (gApu) gApu->sync();
    // Also when "Start game" itself was dispatched inside a yield, or no event loop
    // runs: the game would otherwise hold every event until it ends.
    wxTheApp->Yield(false);
    lastServiceEnd = monotonicMicroseconds();
}

template <class handler>
void addImageHandler(wxBitmapType type) {
    if (!wxImage::FindHandler(type)) wxImage::AddHandler(new handler);
}

void registerImageHandlers() {
    addImageHandler<wxPNGHandler>(wxBITMAP_TYPE_PNG);
    addImageHandler<wxJPEGHandler>(wxBITMAP_TYPE_JPEG);
    addImageHandler<wxTIFFHandler>(wxBITMAP_TYPE_TIFF);
    addImageHandler<wxGIFHandler>(wxBITMAP_TYPE_GIF);
    addImageHandler<wxPNMHandler>(wxBITMAP_TYPE_PNM);
    addImageHandler<wxPCXHandler>(wxBITMAP_TYPE_PCX);
    addImageHandler<wxICOHandler>(wxBITMAP_TYPE_ICO);
    addImageHandler<wxCURHandler>(wxBITMAP_TYPE_CUR);
    addImageHandler<wxANIHandler>(wxBITMAP_TYPE_ANI);
    addImageHandler<wxTGAHandler>(wxBITMAP_TYPE_TGA);
    addImageHandler<wxXPMHandler>(wxBITMAP_TYPE_XPM);
}

wxString packEditsQuestion(bool graphics, bool audio) {
    const wxString packs = graphics && audio ? "The graphics pack and the audio pack have"
                           : graphics        ? "The graphics pack has"
                                             : "The audio pack has";
    return packs + " changes that are not saved. Save them before going on?";
}

// The game loop's refresh when a game pauses or steps one frame.
void refreshRamViewer() {
    if (gMainFrame) gMainFrame->refreshRamViewer();
}

// A game's end and a load of the editor data show on the graphics pack editor page.
void refreshPackEditor() {
    if (gMainFrame) gMainFrame->refreshPackEditor();
}

// Only the window's own links: another object's are not the window's to clear.
void connectWindowLinks() {
    gSessionLinks.serveWindowEvents = serveWindowEvents;
    gLinks.refreshRamViewer = refreshRamViewer;
    if (gVideo) gVideo->packEditorRefresh = refreshPackEditor;
}

void disconnectWindowLinks() {
    if (gSessionLinks.serveWindowEvents == serveWindowEvents) gSessionLinks.serveWindowEvents = nullptr;
    if (gLinks.refreshRamViewer == refreshRamViewer) gLinks.refreshRamViewer = nullptr;
    if (gVideo && gVideo->packEditorRefresh == refreshPackEditor) gVideo->packEditorRefresh = nullptr;
}

}  // namespace

fraMirvoImp::fraMirvoImp() : fraMirvo(nullptr, wxID_ANY, "mirvo", wxDefaultPosition, wxSize(700, 600)) {
    registerImageHandlers();
    for (int i = 0; i < scancodeCount; ++i) scancodeValues[i] = i;
    fillKeyChoices();
    setUpRuleControls();
    addRamGrid(ramList);
    if (gLinks.gamePath) romFilePicker->SetPath(fromBytes(*gLinks.gamePath));
    showInputSettings();
    showVideoSettings();
    useAudioPackCheck->SetValue(gAudio->usePack);
    enableRuleButtons();
    // The lists and choices filled above may need more room than the empty ones did.
    fitToPages();
    Centre(wxBOTH);

    Bind(wxEVT_CLOSE_WINDOW, &fraMirvoImp::onClose, this);
    Bind(pickerLabelChanged, [this](wxCommandEvent& event) {
        relayoutPage(static_cast<wxWindow*>(event.GetEventObject())->GetParent());
    });
    Bind(wxEVT_SHOW, &fraMirvoImp::onFirstShow, this);
    for (wxWindow* panel : {screenShotPanel, imagePanel}) panel->Bind(wxEVT_SIZE, &fraMirvoImp::onPictureSize, this);
    connectWindowLinks();
}

fraMirvoImp::~fraMirvoImp() {
    ruleList->Unbind(wxEVT_SIZE, &fraMirvoImp::onRuleListSize, this);
    for (wxWindow* panel : {screenShotPanel, imagePanel}) panel->Unbind(wxEVT_SIZE, &fraMirvoImp::onPictureSize, this);
    if (gGameSession) gGameSession->running = false;
    disconnectWindowLinks();
    if (gMainFrame == this) gMainFrame = nullptr;
}

// A page's first showing maps its controls, which costs several times what showing it
// again does: during a game that would stall the game past its limit. So each page is
// shown once as the window appears, frozen, which maps it and draws nothing.
void fraMirvoImp::onFirstShow(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    Unbind(wxEVT_SHOW, &fraMirvoImp::onFirstShow, this);
    const int shown = notebook->GetSelection();
    Freeze();
    for (size_t page = 0; page < notebook->GetPageCount(); ++page) notebook->ChangeSelection(page);
    notebook->ChangeSelection(shown);
    Thaw();
}

// Closing drops both packs as a start or a load does, so it asks first; a close that
// cannot be refused only ends. The game's loop runs inside "Start game" further down
// this stack: freeing the window now would pull it from under the loop. The game ends
// first; the handler closes the window once the loop has returned.
void fraMirvoImp::onClose(wxCloseEvent& event) {
    if (event.CanVeto() && !settlePackEdits(afterDiscard::leavePacks)) {
        event.Veto();
        return;
    }
    if (!gGameSession) {
        event.Skip();
        return;
    }
    gGameSession->running = false;
    closeAfterGame = true;
    if (event.CanVeto()) event.Veto();
}

void fraMirvoImp::relayoutPage(wxWindow* page) {
    limitChoiceWidths(page);
    fitToPages();
    page->Layout();
}

std::string fraMirvoImp::pickedRomPath() const { return absolutePath(toBytes(romFilePicker->GetPath())); }

bool fraMirvoImp::settlePackEdits(afterDiscard then, settledPacks which) {
    const bool graphics = which == settledPacks::both && graphicsPackModified;
    const bool audio = audioPackModified;
    if (!graphics && !audio) return true;
    wxMessageDialog question(this, packEditsQuestion(graphics, audio), "Unsaved pack edits",
                             wxYES_NO | wxCANCEL | wxICON_QUESTION);
    question.SetYesNoCancelLabels("Save", "Discard", "Cancel");
    const int answer = question.ShowModal();
    if (answer == wxID_NO) {
        if (then == afterDiscard::reloadPacks) reloadPacks(graphics, audio);
        if (graphics) graphicsPackModified = false;
        audioPackModified = false;
        return true;
    }
    if (answer != wxID_YES) return false;
    if ((!graphics || saveGraphicsPack()) && (!audio || saveAudioPack())) return true;
    wxMessageDialog failure(this, "The pack edits could not be saved.", "Unsaved pack edits",
                            wxOK | wxICON_ERROR);
    failure.ShowModal();
    return false;
}

// As "Load pack data" and "Load audio pack data" read them, for the game still loaded.
// A graphics pack of another game (its load failed since), or none, cannot be read again
// here: it is dropped, with the palette it may have changed, and saving it is refused
// until a pack is loaded.
void fraMirvoImp::reloadPacks(bool graphics, bool audio) {
    if (graphics) {
        const bool readable = gVideo->packMatchesCartridge();
        gVideo->clearPack();
        if (readable) {
            gVideo->tileIdCount = tileIdCountOf(*gCartridge);
            gVideo->loadPack();
        } else {
            gVideo->setDefaultPalette();
        }
        refreshPackEditor();
    }
    if (audio) {
        // Without a file the lists would keep the edits.
        gAudio->rules.clear();
        gAudio->audioFiles.clear();
        gAudio->loadPack();
        dropSelectedRule();
    }
}

bool fraMirvoImp::saveAudioPack() {
    if (!gAudio->savePack()) return false;
    audioPackModified = false;
    return true;
}
