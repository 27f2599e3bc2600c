/*
 * Declares the main frame's controls as public pointers so the main window's code can reach each
 * one, together with the handler hooks and the two sizing rules. The constructor builds the seven
 * pages through the private build functions, fits the frame with fitToPages, and then binds the
 * handlers through eventConnections. The destructor unbinds the same list. fitToPages reads
 * tileListHeight and ruleListHeight each time it runs, so it can run again whenever something
 * shows or hides above the notebook or a control grows with its content. Layout keeps the sizer at
 * or above the minimum client size that fitToPages sets.
 */
#pragma once
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The main window's frame: its pages, controls and event connections. It holds no
// logic; each connected event goes to a virtual handler that lets the event pass on,
// and the main window overrides them.
class fraMirvo : public wxFrame {
public:
    // The frame opens at the given size, or at the size its pages need when that is larger.
    fraMirvo(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
    // Unbinds, through eventConnections, the same handlers the constructor bound.
    ~fraMirvo() override;

    // The frame's minimum becomes what its largest page needs, and the frame grows to it
    // when smaller: after controls grew with what they were filled with. What shows above
    // the pages (the message bar) takes its room from the lists that take their pages'
    // spare height, down to half of their own least height.
    void fitToPages();
    // Forced below its minimum (a window manager may ignore the size hints), the frame
    // lays its pages out at the minimum and shows what fits, rather than give GTK's
    // controls less room than they can be drawn in.
    bool Layout() override;

    // The lists' least heights while nothing shows above the pages.
    static constexpr int tileListHeight = 200;
    // Traced through fitToPages with a 60-pixel bar above the notebook, the rule list's least
    // height becomes max(75, 150 − 60) = 90 and the tile list's becomes max(100, 200 − 60) = 140.
    // A bar of 75 or more leaves the rule list at its floor of 75, and a bar of 100 or more does
    // the same for the tile list at 100.
    static constexpr int ruleListHeight = 150;

    // The notebook is the only sizer child that fitToPages leaves out of the height above the
    // pages. fitToPages sets its minimum to the largest page's needs plus its own tabs and frame.
    wxNotebook* notebook;

    wxPanel* generalPage;
    wxStaticText* romFileLabel;
    // No event is connected for this picker; on this page, eventConnections binds only the start
    // button.
    wxFilePickerCtrl* romFilePicker;
    wxButton* startGameButton;

    wxPanel* inputPage;
    wxStaticText* player1Label;
    wxStaticText* pad1UpLabel;
    // Each of the sixteen pad choices has a handler of its own, one per button per player, rather
    // than a shared one as the pack-scale radios have.
    wxChoice* pad1UpChoice;
    wxStaticText* pad1DownLabel;
    wxChoice* pad1DownChoice;
    wxStaticText* pad1LeftLabel;
    wxChoice* pad1LeftChoice;
    wxStaticText* pad1RightLabel;
    wxChoice* pad1RightChoice;
    wxStaticText* pad1ALabel;
    wxChoice* pad1AChoice;
    wxStaticText* pad1BLabel;
    wxChoice* pad1BChoice;
    wxStaticText* pad1SelectLabel;
    wxChoice* pad1SelectChoice;
    wxStaticText* pad1StartLabel;
    wxChoice* pad1StartChoice;
    wxStaticText* player2Label;
    wxStaticText* pad2UpLabel;
    wxChoice* pad2UpChoice;
    wxStaticText* pad2DownLabel;
    wxChoice* pad2DownChoice;
    wxStaticText* pad2LeftLabel;
    wxChoice* pad2LeftChoice;
    wxStaticText* pad2RightLabel;
    wxChoice* pad2RightChoice;
    wxStaticText* pad2ALabel;
    wxChoice* pad2AChoice;
    wxStaticText* pad2BLabel;
    wxChoice* pad2BChoice;
    wxStaticText* pad2SelectLabel;
    wxChoice* pad2SelectChoice;
    wxStaticText* pad2StartLabel;
    wxChoice* pad2StartChoice;
    wxStaticText* specialKeysLabel;
    wxStaticText* endGameKeyLabel;
    // The eight special-key choices are bound like the pad choices, each to its own onHotKey
    // handler.
    wxChoice* endGameKeyChoice;
    wxStaticText* saveStateKeyLabel;
    wxChoice* saveStateKeyChoice;
    wxStaticText* loadStateKeyLabel;
    wxChoice* loadStateKeyChoice;
    wxStaticText* screenCaptureKeyLabel;
    wxChoice* screenCaptureKeyChoice;
    wxStaticText* generateDataKeyLabel;
    wxChoice* generateDataKeyChoice;
    wxStaticText* pauseKeyLabel;
    wxChoice* pauseKeyChoice;
    wxStaticText* runFrameKeyLabel;
    wxChoice* runFrameKeyChoice;
    wxStaticText* contCaptureKeyLabel;
    wxChoice* contCaptureKeyChoice;

    wxPanel* videoPage;
    wxStaticText* screenSizeLabel;
    // The four screen-size radios each have their own handler, unlike the three pack-scale radios
    // further down.
    wxRadioButton* size1xRadio;
    wxRadioButton* size2xRadio;
    wxRadioButton* size4xRadio;
    wxRadioButton* sizeCustomRadio;
    wxStaticText* customWidthLabel;
    // This field is bound to wxEVT_TEXT, which wxWidgets sends on every edit and also when code
    // calls SetValue (ChangeValue sends none). A handler therefore sees partial input, including
    // an empty field.
    wxTextCtrl* customWidthText;
    wxStaticText* customTimesLabel;
    wxStaticText* customHeightLabel;
    wxTextCtrl* customHeightText;
    wxStaticText* captureRateLabel;
    // Bound to wxEVT_SPINCTRL, which wxWidgets sends when the value changes.
    wxSpinCtrl* captureRateSpin;
    wxStaticText* captureRateUnitLabel;
    wxCheckBox* useGraphicsPackCheck;
    // A single wxEVT_RADIOBOX handler serves all of its items, and the event's selection tells
    // which item was chosen.
    wxRadioBox* recordModeRadioBox;
    wxCheckBox* ignoreEdgeTilesCheck;
    wxCheckBox* chrRamNoMatchCheck;

    wxPanel* audioPage;
    // This is the only control declared for the audio page.
    wxCheckBox* useAudioPackCheck;

    wxPanel* graphicsPackPage;
    wxButton* loadPackDataButton;
    wxButton* savePackDataButton;
    wxStaticText* packScaleLabel;
    // All three scale radios share onPackScale, so that handler must find which radio is checked,
    // or look at the event's object, to tell them apart.
    wxRadioButton* scale1xRadio;
    wxRadioButton* scale2xRadio;
    wxRadioButton* scale4xRadio;
    wxCheckBox* showAllTilesCheck;
    wxStaticText* screenShotLabel;
    wxChoice* screenShotChoice;
    wxButton* optimizeButton;
    wxStaticText* tilesLabel;
    // Each run of fitToPages rewrites this list's minimum height from tileListHeight and whatever
    // shows above the notebook, keeping the minimum width. On this page, the list's height is what
    // gives way to the message bar.
    wxListBox* tileList;
    // This panel is connected for paint only, and its drawing comes through onScreenShotPaint.
    wxPanel* screenShotPanel;
    wxPanel* tilePreviewPanel;
    wxStaticText* mapTileLabel;
    wxStaticText* imageLabel;
    wxChoice* imageChoice;
    wxFilePickerCtrl* imageFilePicker;
    wxButton* removeImageButton;
    wxStaticText* overwriteWarningLabel;
    wxStaticText* tileLocationLabel;
    wxStaticText* tileXLabel;
    // The tile location, brightness and default-for-tile fields are not bound in eventConnections.
    wxTextCtrl* tileXText;
    wxStaticText* tileYLabel;
    wxTextCtrl* tileYText;
    wxStaticText* brightnessLabel;
    wxTextCtrl* brightnessText;
    wxStaticText* percentLabel;
    wxCheckBox* defaultForTileCheck;
    wxButton* confirmSelectionButton;
    wxButton* cancelSelectionButton;
    wxButton* autoGenerateButton;
    wxButton* batchMappingButton;
    wxButton* mapDarkPaletteButton;
    wxButton* customizePaletteButton;
    // The panel is bound twice, to left clicks (onImageClick) and to paint (onImagePaint).
    wxPanel* imagePanel;

    wxPanel* audioPackPage;
    wxButton* loadAudioPackButton;
    wxButton* saveAudioPackButton;
    wxStaticText* playingRulesLabel;
    // Selection arrives through wxEVT_LIST_ITEM_SELECTED as a wxListEvent. As with tileList,
    // fitToPages sets its minimum height, here from ruleListHeight.
    wxListCtrl* ruleList;
    wxStaticText* priorityLabel;
    // The priority, scan, address, value, condition and replace-value fields, and the play-type
    // box, are not bound in eventConnections.
    wxSpinCtrl* prioritySpin;
    wxStaticText* priorityNoteLabel;
    wxCheckBox* continueScanCheck;
    wxStaticText* ramAddressLabel;
    wxTextCtrl* ramAddressText;
    wxStaticText* valueLabel;
    wxTextCtrl* valueText;
    wxStaticText* valueNoteLabel;
    wxStaticText* conditionsLabel;
    wxTextCtrl* conditionsText;
    wxStaticText* conditionsNoteLabel;
    wxStaticText* replaceValueLabel;
    wxTextCtrl* replaceValueText;
    wxStaticText* replaceValueNoteLabel;
    wxRadioBox* playTypeRadioBox;
    wxStaticText* audioFileLabel;
    // This choice is not bound, unlike the audioFilePicker beside it, which sends
    // wxEVT_FILEPICKER_CHANGED to onAudioFilePicked.
    wxChoice* audioFileChoice;
    wxFilePickerCtrl* audioFilePicker;
    wxButton* addRuleButton;
    wxButton* modifyRuleButton;
    wxButton* deleteRuleButton;
    wxStaticText* ruleMessageLabel;

    wxPanel* ramViewerPage;
    wxStaticText* ramViewerNoteLabel;
    // No event is connected for the RAM Viewer page's list.
    wxListCtrl* ramList;

protected:
    // Each default calls Skip, so an event whose handler is not overridden goes on to the next
    // handler wxWidgets finds; for command events, that includes the parent windows. An override
    // that does not call Skip ends the search there.
    virtual void onStartGame(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad1Up(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad1Down(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad1Left(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad1Right(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad1A(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad1B(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad1Select(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad1Start(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad2Up(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad2Down(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad2Left(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad2Right(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad2A(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad2B(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad2Select(wxCommandEvent& event) { event.Skip(); }
    virtual void onPad2Start(wxCommandEvent& event) { event.Skip(); }
    virtual void onHotKeyEndGame(wxCommandEvent& event) { event.Skip(); }
    virtual void onHotKeySaveState(wxCommandEvent& event) { event.Skip(); }
    virtual void onHotKeyLoadState(wxCommandEvent& event) { event.Skip(); }
    virtual void onHotKeyScreenCapture(wxCommandEvent& event) { event.Skip(); }
    virtual void onHotKeyGenerateData(wxCommandEvent& event) { event.Skip(); }
    virtual void onHotKeyPause(wxCommandEvent& event) { event.Skip(); }
    virtual void onHotKeyRunFrame(wxCommandEvent& event) { event.Skip(); }
    virtual void onHotKeyContCapture(wxCommandEvent& event) { event.Skip(); }
    virtual void onSize1x(wxCommandEvent& event) { event.Skip(); }
    virtual void onSize2x(wxCommandEvent& event) { event.Skip(); }
    virtual void onSize4x(wxCommandEvent& event) { event.Skip(); }
    virtual void onSizeCustom(wxCommandEvent& event) { event.Skip(); }
    virtual void onCustomWidth(wxCommandEvent& event) { event.Skip(); }
    virtual void onCustomHeight(wxCommandEvent& event) { event.Skip(); }
    virtual void onCaptureRate(wxSpinEvent& event) { event.Skip(); }
    virtual void onUseGraphicsPack(wxCommandEvent& event) { event.Skip(); }
    virtual void onRecordMode(wxCommandEvent& event) { event.Skip(); }
    virtual void onIgnoreEdgeTiles(wxCommandEvent& event) { event.Skip(); }
    virtual void onChrRamNoMatch(wxCommandEvent& event) { event.Skip(); }
    virtual void onUseAudioPack(wxCommandEvent& event) { event.Skip(); }
    virtual void onLoadPackData(wxCommandEvent& event) { event.Skip(); }
    virtual void onSavePackData(wxCommandEvent& event) { event.Skip(); }
    virtual void onPackScale(wxCommandEvent& event) { event.Skip(); }
    virtual void onShowAllTiles(wxCommandEvent& event) { event.Skip(); }
    virtual void onScreenShotChoice(wxCommandEvent& event) { event.Skip(); }
    virtual void onOptimize(wxCommandEvent& event) { event.Skip(); }
    virtual void onTileSelected(wxCommandEvent& event) { event.Skip(); }
    virtual void onImageChoice(wxCommandEvent& event) { event.Skip(); }
    // The wxFileDirPickerEvent carries the chosen path, available through GetPath.
    virtual void onImageFilePicked(wxFileDirPickerEvent& event) { event.Skip(); }
    virtual void onRemoveImage(wxCommandEvent& event) { event.Skip(); }
    virtual void onConfirmSelection(wxCommandEvent& event) { event.Skip(); }
    virtual void onCancelSelection(wxCommandEvent& event) { event.Skip(); }
    virtual void onAutoGenerate(wxCommandEvent& event) { event.Skip(); }
    virtual void onBatchMapping(wxCommandEvent& event) { event.Skip(); }
    virtual void onMapDarkPalette(wxCommandEvent& event) { event.Skip(); }
    virtual void onCustomizePalette(wxCommandEvent& event) { event.Skip(); }
    // This takes a wxMouseEvent rather than a command event, so a skipped click does not travel up
    // to the parents; Skip only lets the panel's default handling run.
    virtual void onImageClick(wxMouseEvent& event) { event.Skip(); }
    virtual void onLoadAudioPack(wxCommandEvent& event) { event.Skip(); }
    virtual void onSaveAudioPack(wxCommandEvent& event) { event.Skip(); }
    virtual void onRuleSelected(wxListEvent& event) { event.Skip(); }
    virtual void onAudioFilePicked(wxFileDirPickerEvent& event) { event.Skip(); }
    virtual void onAddRule(wxCommandEvent& event) { event.Skip(); }
    virtual void onModifyRule(wxCommandEvent& event) { event.Skip(); }
    virtual void onDeleteRule(wxCommandEvent& event) { event.Skip(); }

    // The three drawn panels put their backing bitmaps on screen only here, so a
    // picture survives an expose.
    virtual void onScreenShotPaint(wxPaintEvent& event) { event.Skip(); }
    // An override must create a wxPaintDC for its panel even when it draws nothing, as wxWidgets
    // requires of every paint handler it takes over.
    virtual void onTilePreviewPaint(wxPaintEvent& event) { event.Skip(); }
    virtual void onImagePaint(wxPaintEvent& event) { event.Skip(); }

private:
    // Each build function returns the panel that the constructor adds as a notebook page. The
    // constructor calls them in tab order and selects General, the first.
    wxPanel* buildGeneralPage();
    wxPanel* buildInputPage();
    wxPanel* buildVideoPage();
    wxPanel* buildAudioPage();
    wxPanel* buildGraphicsPackPage();
    wxPanel* buildAudioPackPage();
    wxPanel* buildRamViewerPage();
    // Link is called as link(control, eventTag, memberPointer) once per connection, in the order
    // listed, and any callable of that shape works.
    template <class Link>
    void eventConnections(Link link);
};
