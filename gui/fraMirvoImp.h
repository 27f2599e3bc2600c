#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>

#include "gui/generated/fraMirvo.h"
#include "gui/tileListItem.h"
#include "video/tileTypes.h"

class batchMapImp;
class paletteDialogImp;

// The main window: the settings pages write straight into input, video and audio, and
// "Start game" runs the game inside its own handler. The page code lives in one file
// per page; this header lists each page's part apart.
class fraMirvoImp : public fraMirvo {
public:
    static constexpr int scancodeCount = 512;

    fraMirvoImp();
    // Clears every link the window set. The close handler lets no game outlive the
    // window, so nothing is freed under a running loop here.
    ~fraMirvoImp() override;

    wxImage screenShotImage;
    wxBitmap screenShotBitmap;
    std::vector<tileListItem> tileListItems;  // client data of tileList, replaced at each fill
    wxImage selectedImage;
    wxBitmap selectedImageBitmap;
    batchMapImp* batchMapWindow = nullptr;
    paletteDialogImp* paletteWindow = nullptr;
    int16_t selectedRule = -1;
    int32_t scancodeValues[scancodeCount];  // entry i holds i: the key choices' client data
    // Set by the editors on every change, cleared when the pack is loaded or saved.
    bool graphicsPackModified = false;
    bool audioPackModified = false;

    // Input page
    void fillKeyChoice(wxChoice* choice);
    void selectKeyChoice(wxChoice* choice, int32_t scancode);
    void showInputSettings();
    // Video page
    void showVideoSettings();
    // Audio Pack Editor page
    void refreshRuleList();
    void showSelectedRule();
    void insertRuleFromControls();

    // Shared by the pages
    // A page whose controls took new sizes (a choice filled): laid out again, and the
    // frame grows when the page no longer fits it.
    void relayoutPage(wxWindow* page);
    // The General page's ROM path as bytes, made absolute.
    std::string pickedRomPath() const;
    // With pack edits not saved, asks whether to save them, drop them or cancel; true
    // when the caller may go on (saved or dropped). A failed save cancels. Dropped edits
    // are read back from the pack files at once, so none survives a start or load whose
    // ROM then fails; a closing window need not read them. "Load audio pack data" asks
    // only of the audio pack's edits.
    enum class afterDiscard { reloadPacks, leavePacks };
    enum class settledPacks { both, audioOnly };
    bool settlePackEdits(afterDiscard then = afterDiscard::reloadPacks, settledPacks which = settledPacks::both);
    void reloadPacks(bool graphics, bool audio);
    packSaveResult saveGraphicsPack();
    bool saveAudioPack();

    // RAM Viewer page: gui/pageRamViewer.cpp. Marks each byte changed since the last
    // refresh with the value shown before.
    void refreshRamViewer();

    // Graphics Pack Editor page: gui/pageGraphicsPack.cpp; its mapping buttons in
    // gui/tileMapping.cpp and gui/autoGenerate.cpp
    void refreshPackEditor();
    void showScreenShot();
    void fitScreenShot();
    // The screen shot fitted to its panel with the selected tiles outlined, as their
    // selection shows them.
    void outlineScreenShot();
    void fillTileList();
    void showSelectedImage();
    void renderSelectedImage();
    void paintSelectedImage();
    // "All" is chosen in the "Screen shot" choice (or nothing is).
    bool packEditorAllMode() const;
    // The selected entries of tileList, ascending, and an entry's item (null if none).
    std::vector<int> selectedTileEntries() const;
    const tileListItem* tileItemAt(int entry) const;
    // After every change to the pack model: it is unsaved, and a running game's tile
    // cache forgets what it took from the pack.
    void packEdited();
    wxBitmap tilePreviewBitmap;     // the first selected tile enlarged, as tilePreviewPanel shows it
    bool imagePanelCleared = true;  // imagePanel shows nothing, not selectedImageBitmap

protected:
    // General, Input, Video and Audio pages: gui/pageSettings.cpp
    void onStartGame(wxCommandEvent& event) override;
    void onPad1Up(wxCommandEvent& event) override;
    void onPad1Down(wxCommandEvent& event) override;
    void onPad1Left(wxCommandEvent& event) override;
    void onPad1Right(wxCommandEvent& event) override;
    void onPad1A(wxCommandEvent& event) override;
    void onPad1B(wxCommandEvent& event) override;
    void onPad1Select(wxCommandEvent& event) override;
    void onPad1Start(wxCommandEvent& event) override;
    void onPad2Up(wxCommandEvent& event) override;
    void onPad2Down(wxCommandEvent& event) override;
    void onPad2Left(wxCommandEvent& event) override;
    void onPad2Right(wxCommandEvent& event) override;
    void onPad2A(wxCommandEvent& event) override;
    void onPad2B(wxCommandEvent& event) override;
    void onPad2Select(wxCommandEvent& event) override;
    void onPad2Start(wxCommandEvent& event) override;
    void onHotKeyEndGame(wxCommandEvent& event) override;
    void onHotKeySaveState(wxCommandEvent& event) override;
    void onHotKeyLoadState(wxCommandEvent& event) override;
    void onHotKeyScreenCapture(wxCommandEvent& event) override;
    void onHotKeyGenerateData(wxCommandEvent& event) override;
    void onHotKeyPause(wxCommandEvent& event) override;
    void onHotKeyRunFrame(wxCommandEvent& event) override;
    void onHotKeyContCapture(wxCommandEvent& event) override;
    void onSize1x(wxCommandEvent& event) override;
    void onSize2x(wxCommandEvent& event) override;
    void onSize4x(wxCommandEvent& event) override;
    void onSizeCustom(wxCommandEvent& event) override;
    void onCustomWidth(wxCommandEvent& event) override;
    void onCustomHeight(wxCommandEvent& event) override;
    void onCaptureRate(wxSpinEvent& event) override;
    void onUseGraphicsPack(wxCommandEvent& event) override;
    void onRecordMode(wxCommandEvent& event) override;
    void onIgnoreEdgeTiles(wxCommandEvent& event) override;
    void onChrRamNoMatch(wxCommandEvent& event) override;
    void onUseAudioPack(wxCommandEvent& event) override;

    // Graphics Pack Editor page; "Batch mapping" in gui/pageBatchMapping.cpp,
    // "Customize palette" in gui/customizePalette.cpp
    void onLoadPackData(wxCommandEvent& event) override;
    void onSavePackData(wxCommandEvent& event) override;
    void onPackScale(wxCommandEvent& event) override;
    void onShowAllTiles(wxCommandEvent& event) override;
    void onScreenShotChoice(wxCommandEvent& event) override;
    void onOptimize(wxCommandEvent& event) override;
    void onTileSelected(wxCommandEvent& event) override;
    void onImageChoice(wxCommandEvent& event) override;
    void onImageFilePicked(wxFileDirPickerEvent& event) override;
    void onRemoveImage(wxCommandEvent& event) override;
    void onConfirmSelection(wxCommandEvent& event) override;
    void onCancelSelection(wxCommandEvent& event) override;
    void onAutoGenerate(wxCommandEvent& event) override;
    void onBatchMapping(wxCommandEvent& event) override;
    void onMapDarkPalette(wxCommandEvent& event) override;
    void onImageClick(wxMouseEvent& event) override;
    void onScreenShotPaint(wxPaintEvent& event) override;
    void onTilePreviewPaint(wxPaintEvent& event) override;
    void onImagePaint(wxPaintEvent& event) override;

    // Audio Pack Editor page: gui/pageAudioPack.cpp
    void onLoadAudioPack(wxCommandEvent& event) override;
    void onSaveAudioPack(wxCommandEvent& event) override;
    void onRuleSelected(wxListEvent& event) override;
    void onAudioFilePicked(wxFileDirPickerEvent& event) override;
    void onAddRule(wxCommandEvent& event) override;
    void onModifyRule(wxCommandEvent& event) override;
    void onDeleteRule(wxCommandEvent& event) override;

    // The palette dialog, opened from the Graphics Pack Editor page: gui/customizePalette.cpp
    void onCustomizePalette(wxCommandEvent& event) override;

private:
    // Input page: the 24 key choices in member order, and the binding each edits.
    void fillKeyChoices();
    void bindChosenKey(wxChoice* choice);
    int bindingOf(const wxChoice* choice) const;
    // Video page: a custom size field copied while "Custom" is the size.
    void copyCustomSize(const wxTextCtrl* field, int32_t& size);
    // Audio Pack Editor page: an edit of the lists, and the reason an action was refused.
    void markAudioPackEdited();
    void enableRuleButtons();
    void dropSelectedRule();
    // The priority's range, and the rule list's columns, which share its width, none
    // narrower than its heading or the fixed texts it shows.
    void setUpRuleControls();
    void fitRuleColumns();
    void onRuleListSize(wxSizeEvent& event);
    std::vector<int> ruleColumnLeast;  // the columns' least widths, as the list measured them
    void showRuleMessage(const std::string& message);

    void onPictureSize(wxSizeEvent& event);

    void onClose(wxCloseEvent& event);
    bool closeAfterGame = false;  // the window was closed during a game
    // The first time the window is shown, every page once, unseen.
    void onFirstShow(wxShowEvent& event);
};

extern fraMirvoImp* gMainFrame;
