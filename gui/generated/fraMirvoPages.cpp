/*
 * Builds the seven notebook pages of fraMirvo: general, input, video, audio, graphics pack, audio
 * pack and RAM viewer. Each build method makes a panel on the notebook member and stores it in its
 * page member. It nests box sizers through the controlBoxes helpers and keeps every created
 * control in a member pointer. The key columns fill their label and choice members through
 * references, so those members are set only once addKeyColumn returns. Each page ends in
 * finishPage, which hands the outer sizer to the page and sizes the page to it.
 */
#include "gui/generated/fraMirvo.h"

#include "gui/generated/controlBoxes.h"

#include <algorithm>
#include <initializer_list>

// The seven pages, each built depth-first in the order its controls are declared.

namespace {

using namespace controlBoxes;

// Wrap runs before the label goes into the box, so the label already has its wrapped size when it
// is added.
wxStaticText* addWrappedLabel(wxWindow* page, wxSizer* box, const wxString& text, int wrapWidth) {
    auto* label = new wxStaticText(page, wxID_ANY, text);
    label->Wrap(wrapWidth);
    add(box, label);
    return label;
}

// The initial state is set explicitly for both true and false, so the caller's value always
// decides.
wxCheckBox* addCheck(wxWindow* page, wxSizer* box, const wxString& text, bool checked) {
    auto* check = new wxCheckBox(page, wxID_ANY, text);
    check->SetValue(checked);
    add(box, check);
    return check;
}

// Radio buttons of one page form one group.
wxRadioButton* addRadio(wxWindow* page, wxSizer* box, const wxString& text, bool checked = false) {
    auto* radio = new wxRadioButton(page, wxID_ANY, text);
    // Only a checked button is touched; an unchecked one keeps the state it was created with.
    if (checked) radio->SetValue(true);
    add(box, radio);
    return radio;
}

// GTK draws a spin control no narrower than its entry and both buttons; given a
// narrower width it would spill over its neighbours, so the width is a minimum.
void keepDrawable(wxWindow* control) {
    // IncTo takes the larger value in each dimension. For example, a minimum of 50x30 and a best
    // size of 90x34 give 90x34, and the requested width is never shrunk below the best one.
    wxSize minimum = control->GetMinSize();
    minimum.IncTo(control->GetBestSize());
    control->SetMinSize(minimum);
}

// One row of a key column: its label, wrapped when asked, and the key's choice.
struct keyRow {
    // Shown text of the label.
    const char* text;
    // References to the caller's member pointers; addKeyColumn stores the created label and choice
    // through them.
    wxStaticText*& label;
    wxChoice*& choice;
    // Zero leaves the label unwrapped; a positive width wraps it at that many pixels.
    int wrapWidth = 0;
    // Sizer flag passed to both the label and its choice, such as wxALIGN_CENTER_VERTICAL; zero
    // adds no alignment.
    int align = 0;
};

// A column of key rows. Its labels share one width, at least the given one and never
// less than the widest label's own, so the choices line up and no label is cut. Every
// row of the three key columns has the same stretch, so the rows stay level with each
// other at any height.
void addKeyColumn(wxWindow* page, wxSizer* keys, int labelWidth, std::initializer_list<keyRow> rows) {
    // Starts at the requested width and only grows. For example, with 50 requested and labels
    // whose best widths are 30, 45 and 62, every label ends at 62.
    int width = labelWidth;
    for (const keyRow& key : rows) {
        wxBoxSizer* row = addBox(keys, wxHORIZONTAL, 1);
        key.label = new wxStaticText(page, wxID_ANY, key.text);
        if (key.wrapWidth > 0) key.label->Wrap(key.wrapWidth);
        // Measured after Wrap, so a wrapped label counts at its wrapped width, not its single-line
        // width.
        width = std::max(width, key.label->GetBestSize().x);
        add(row, key.label, 0, key.align);
        key.choice = addChoice(page, row, key.align);
    }
    // A second pass is needed because the shared width is known only after every label exists; the
    // -1 leaves each label's height free.
    for (const keyRow& key : rows) key.label->SetMinSize(wxSize(width, -1));
}

void addPadColumn(wxWindow* page, wxSizer* pads, const char* player, wxStaticText*& playerLabel,
                  std::initializer_list<keyRow> rows) {
    // The player's name sits to the left of its key column, whose labels are at least 50 pixels
    // wide.
    wxBoxSizer* part = addBox(pads, wxHORIZONTAL, 1);
    playerLabel = addLabel(page, part, player);
    addKeyColumn(page, addBox(part, wxVERTICAL, 1), 50, rows);
}

// The page owns its outermost box; the page starts at the size that box needs.
void finishPage(wxPanel* page, wxSizer* outer) {
    // SetSizer comes first so the page owns the box; Layout places the controls, and Fit resizes
    // the page to the box's minimum size.
    page->SetSizer(outer);
    page->Layout();
    outer->Fit(page);
}

}  // namespace

wxPanel* fraMirvo::buildGeneralPage() {
    // The page member is set before any child is created on it, and every control below uses it as
    // parent.
    generalPage = newPanel(notebook);
    auto* column = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* romRow = addBox(column, wxHORIZONTAL, 1, false);
    romFileLabel = addLabel(generalPage, romRow, "Game ROM file", 1);
    // wxFLP_USE_TEXTCTRL gives the picker a text field that shows and accepts the path; "*.*"
    // lists every file.
    romFilePicker = addFilePicker(generalPage, romRow, "*.*", wxFLP_USE_TEXTCTRL, 5);
    startGameButton = addButton(generalPage, column, "Start game");
    finishPage(generalPage, column);
    return generalPage;
}

wxPanel* fraMirvo::buildInputPage() {
    inputPage = newPanel(notebook);
    wxWindow* page = inputPage;
    // The two pads side by side: one above the other, their 16 rows of GTK's tall
    // choices would not fit a 700-pixel screen.
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    // The pads box has stretch 2 against the special keys' 1, so it takes twice their share of
    // spare width.
    wxBoxSizer* pads = addBox(outer, wxHORIZONTAL, 2);
    // Each row brace binds a label and a choice member by reference, so pad1UpLabel, pad1UpChoice
    // and the rest are set when this call returns.
    addPadColumn(page, pads, "Player 1", player1Label,
                 {{"Up", pad1UpLabel, pad1UpChoice},
                  {"Down", pad1DownLabel, pad1DownChoice},
                  {"Left", pad1LeftLabel, pad1LeftChoice},
                  {"Right", pad1RightLabel, pad1RightChoice},
                  {"A", pad1ALabel, pad1AChoice},
                  {"B", pad1BLabel, pad1BChoice},
                  {"Select", pad1SelectLabel, pad1SelectChoice},
                  {"Start", pad1StartLabel, pad1StartChoice}});
    addPadColumn(page, pads, "Player 2", player2Label,
                 {{"Up", pad2UpLabel, pad2UpChoice},
                  {"Down", pad2DownLabel, pad2DownChoice},
                  {"Left", pad2LeftLabel, pad2LeftChoice},
                  {"Right", pad2RightLabel, pad2RightChoice},
                  {"A", pad2ALabel, pad2AChoice},
                  {"B", pad2BLabel, pad2BChoice},
                  {"Select", pad2SelectLabel, pad2SelectChoice},
                  {"Start", pad2StartLabel, pad2StartChoice}});

    wxBoxSizer* special = addBox(outer, wxHORIZONTAL, 1);
    specialKeysLabel = addLabel(page, special, "Special keys");
    wxBoxSizer* keys = addBox(special, wxVERTICAL, 1);
    // Special-key labels get at least 80 pixels against the pads' 50. The last four rows wrap at
    // 80, and three of them are centred vertically beside their choice.
    addKeyColumn(page, keys, 80,
                 {{"End game", endGameKeyLabel, endGameKeyChoice},
                  {"Save state", saveStateKeyLabel, saveStateKeyChoice},
                  {"Load state", loadStateKeyLabel, loadStateKeyChoice},
                  {"Screen capture", screenCaptureKeyLabel, screenCaptureKeyChoice},
                  {"Generate data", generateDataKeyLabel, generateDataKeyChoice, 80, wxALIGN_CENTER_VERTICAL},
                  {"Pause", pauseKeyLabel, pauseKeyChoice, 80, wxALIGN_CENTER_VERTICAL},
                  {"Run frame", runFrameKeyLabel, runFrameKeyChoice, 80, wxALIGN_CENTER_VERTICAL},
                  {"Cont. sc capture", contCaptureKeyLabel, contCaptureKeyChoice, 80}});

    // One tip string serves both the label and the choice, so hovering over either shows it; the
    // run-frame tip goes on its label only.
    const wxString generateDataTip =
        "Export the data of current frame to the graphics pack editor. Only available to manual mode.";
    generateDataKeyLabel->SetToolTip(generateDataTip);
    generateDataKeyChoice->SetToolTip(generateDataTip);
    const wxString pauseTip = "Pause and unpause the game";
    pauseKeyLabel->SetToolTip(pauseTip);
    pauseKeyChoice->SetToolTip(pauseTip);
    runFrameKeyLabel->SetToolTip("Run 1 frame and pause the game. ");
    finishPage(inputPage, outer);
    return inputPage;
}

wxPanel* fraMirvo::buildVideoPage() {
    videoPage = newPanel(notebook);
    wxWindow* page = videoPage;
    auto* outer = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* column = addBox(outer, wxVERTICAL, 1);

    wxBoxSizer* sizeRow = addBox(column, wxHORIZONTAL, 1);
    screenSizeLabel = addLabel(page, sizeRow, "Screen size:");
    size1xRadio = addRadio(page, sizeRow, "1x", true);
    size2xRadio = addRadio(page, sizeRow, "2x");
    size4xRadio = addRadio(page, sizeRow, "4x", true);
    sizeCustomRadio = addRadio(page, sizeRow, "Custom");
    customWidthLabel = addLabel(page, sizeRow, "width");
    customWidthText = addText(page, sizeRow, 50);
    // The "X" between width and height is created 10 pixels wide with its text centred, and
    // setLeastWidth is given the same 10.
    customTimesLabel =
        new wxStaticText(page, wxID_ANY, "X", wxDefaultPosition, wxSize(10, -1), wxALIGN_CENTRE_HORIZONTAL);
    setLeastWidth(customTimesLabel, 10);
    add(sizeRow, customTimesLabel);
    customHeightLabel = addLabel(page, sizeRow, "height");
    customHeightText = addText(page, sizeRow, 50);

    wxBoxSizer* rateRow = addBox(column, wxHORIZONTAL, 7);
    captureRateLabel = addLabel(page, rateRow, "Rate of continuous screen capture: 1 screen in every ");
    // The spin accepts 1 to 999 and starts at 5, so one screen in every 5 frames is captured until
    // the user changes it; wxSP_ARROW_KEYS lets the arrow keys step the value.
    captureRateSpin =
        new wxSpinCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 999, 5);
    add(rateRow, captureRateSpin);
    captureRateUnitLabel = addLabel(page, rateRow, "frames");

    wxBoxSizer* packColumn = addBox(column, wxVERTICAL, 4);
    useGraphicsPackCheck = addCheck(page, packColumn, "Use graphics pack", true);
    // WXSIZEOF gives 3 here. With one column (1, wxRA_SPECIFY_COLS) the three modes stack
    // vertically, and selection 0 starts on "Automatic".
    const wxString recordModes[] = {"Automatic", "Manual", "None"};
    recordModeRadioBox = new wxRadioBox(page, wxID_ANY, "Generate data for graphics pack editor", wxDefaultPosition,
                                        wxDefaultSize, WXSIZEOF(recordModes), recordModes, 1, wxRA_SPECIFY_COLS);
    recordModeRadioBox->SetSelection(0);
    add(packColumn, recordModeRadioBox);
    ignoreEdgeTilesCheck =
        addCheck(page, packColumn, "Ignore tiles near the edge of the screen when generating data", true);
    ignoreEdgeTilesCheck->SetToolTip("Useful for games which display garbage tiles along the edge of the screen");
    chrRamNoMatchCheck =
        addCheck(page, packColumn, "Do not use address matching and data generation for CHR RAM game", false);
    chrRamNoMatchCheck->SetToolTip("Useful for games that modify the tile data before putting it into the CHR RAM");
    finishPage(videoPage, outer);
    return videoPage;
}

wxPanel* fraMirvo::buildAudioPage() {
    audioPage = newPanel(notebook);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Takes all spare height, so the check box sits at the bottom of the page. The
    // toolkit lays out an empty box as hidden, so a spacer keeps it in the layout.
    addBox(column, wxVERTICAL, 5)->AddStretchSpacer();
    useAudioPackCheck = addCheck(audioPage, column, "Use audio pack", false);
    finishPage(audioPage, column);
    return audioPage;
}

wxPanel* fraMirvo::buildGraphicsPackPage() {
    graphicsPackPage = newPanel(notebook);
    wxWindow* page = graphicsPackPage;
    auto* outer = new wxBoxSizer(wxVERTICAL);

    wxBoxSizer* packRow = addBox(outer, wxHORIZONTAL, 0, false);
    loadPackDataButton = addButton(page, packRow, "Load pack data");
    savePackDataButton = addButton(page, packRow, "Save pack data");
    packScaleLabel = addLabel(page, packRow, "Graphics pack scale");
    scale1xRadio = addRadio(page, packRow, "1x");
    scale2xRadio = addRadio(page, packRow, "2x", true);
    scale4xRadio = addRadio(page, packRow, "4x");
    showAllTilesCheck = addCheck(page, packRow, "Show all tiles in the screen shot", false);

    wxBoxSizer* screenRow = addBox(outer, wxHORIZONTAL, 1);
    wxBoxSizer* listColumn = addBox(screenRow, wxVERTICAL, 6);
    wxBoxSizer* shotRow = addBox(listColumn, wxHORIZONTAL, 0, false);
    screenShotLabel = addLabel(page, shotRow, "Screen shot");
    screenShotChoice = addChoice(page, shotRow);
    optimizeButton = addButton(page, shotRow, "Optimize");
    optimizeButton->SetToolTip("Remove screen shots which all of its tiles can be found in other screens.");
    wxBoxSizer* tilesRow = addBox(listColumn, wxHORIZONTAL, 1);
    tilesLabel = addLabel(page, tilesRow, "Tiles");
    // wxLB_EXTENDED allows several tiles to be selected with Shift and Ctrl. The list is at least
    // 200 pixels wide and tileListHeight tall, and it expands to fill its row.
    tileList = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_EXTENDED);
    tileList->SetMinSize(wxSize(200, tileListHeight));
    add(tilesRow, tileList, 1, wxEXPAND);
    // Beside the tile list column (stretch 6), the screen shot panel takes stretch 6 and the tile
    // preview stretch 2 of the row's spare width.
    screenShotPanel = addPanel(page, screenRow, 6);
    tilePreviewPanel = addPanel(page, screenRow, 2);

    wxBoxSizer* mapRow = addBox(outer, wxHORIZONTAL, 1);
    wxBoxSizer* mapOuter = addBox(mapRow, wxVERTICAL, 4);
    wxBoxSizer* mapColumn = addBox(mapOuter, wxVERTICAL, 1);
    mapTileLabel = addLabel(page, mapColumn, "Map the selected tile to custom tile:");
    // The name fields take what the column leaves them, so a long name is cut rather
    // than take the image panel's width.
    wxBoxSizer* imageRow = addBox(mapColumn, wxHORIZONTAL, 0);
    imageLabel = addLabel(page, imageRow, "Image");
    imageChoice = addChoice(page, imageRow, 0, 1);
    imageFilePicker = addFilePicker(page, imageRow, "*.png", 0, 1);
    removeImageButton = addButton(page, imageRow, "Remove");
    wxBoxSizer* locationColumn = addBox(mapColumn, wxVERTICAL, 2);
    overwriteWarningLabel =
        addLabel(page, locationColumn, "Warning: adding a file with same name will overwrite the existing file");
    tileLocationLabel = addLabel(page, locationColumn, "Tile location (Click on the image to select a tile)");
    wxBoxSizer* locationRow = addBox(locationColumn, wxHORIZONTAL, 1, false);
    tileXLabel = addLabel(page, locationRow, "X");
    tileXText = addText(page, locationRow, 50);
    tileYLabel = addLabel(page, locationRow, "Y");
    tileYText = addText(page, locationRow, 50);
    brightnessLabel = addLabel(page, locationRow, "Brightness");
    // Brightness starts at "100", read as a percentage by the "%" label after it.
    brightnessText = addText(page, locationRow, 50, "100");
    percentLabel = addLabel(page, locationRow, "%");
    wxBoxSizer* defaultColumn = addBox(mapColumn, wxVERTICAL, 1);
    defaultForTileCheck = addCheck(page, defaultColumn, "Use as default for this tile ID regardless of palette", false);
    wxBoxSizer* selectionRow = addBox(mapColumn, wxHORIZONTAL, 1);
    confirmSelectionButton = addButton(page, selectionRow, "Confirm selection");
    cancelSelectionButton = addButton(page, selectionRow, "Cancel selection");
    autoGenerateButton = addButton(page, selectionRow, "Auto generate");
    autoGenerateButton->SetToolTip(
        "If a screen shot is selected, 'Auto generate' will create one file with background "
        "tiles with matching positions. If 'All' is selected, 'Auto generate' will create "
        "files with tiles packed together.");
    wxBoxSizer* paletteRow = addBox(mapColumn, wxHORIZONTAL, 1);
    batchMappingButton = addButton(page, paletteRow, "Batch mapping");
    batchMappingButton->SetToolTip(
        "Copy the mappings of a range of tiles and apply them to another location with a "
        "different palette. Useful for palette swap.");
    mapDarkPaletteButton = addButton(page, paletteRow, "Map dark palette");
    customizePaletteButton = addButton(page, paletteRow, "Customize palette");
    // The image panel (stretch 3) shares the map row with the mapping controls (stretch 4).
    imagePanel = addPanel(page, mapRow, 3);
    finishPage(graphicsPackPage, outer);
    return graphicsPackPage;
}

wxPanel* fraMirvo::buildAudioPackPage() {
    audioPackPage = newPanel(notebook);
    wxWindow* page = audioPackPage;
    auto* outer = new wxBoxSizer(wxVERTICAL);

    // The rule list takes the page's spare height; the rows of one rule's controls keep
    // theirs, so the page needs no more than the sum of its rows.
    wxBoxSizer* fileRow = addBox(outer, wxHORIZONTAL, 0);
    loadAudioPackButton = addButton(page, fileRow, "Load audio pack data");
    saveAudioPackButton = addButton(page, fileRow, "Save audio pack data");

    wxBoxSizer* rulesColumn = addBox(outer, wxVERTICAL, 1);
    playingRulesLabel = addLabel(page, rulesColumn, "Playing rules");
    // wxLC_REPORT shows the rules as rows under column headers; the list is at least 650 pixels
    // wide and ruleListHeight tall.
    ruleList = new wxListCtrl(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    ruleList->SetMinSize(wxSize(650, ruleListHeight));
    add(rulesColumn, ruleList, 1, wxEXPAND);

    wxBoxSizer* ruleColumn = addBox(outer, wxVERTICAL, 0);
    wxBoxSizer* priorityRow = addBox(ruleColumn, wxHORIZONTAL, 0);
    priorityLabel = addLabel(page, priorityRow, "Priority");
    // Priority ranges from 0 to 10000 and starts at 50; the requested width of 50 is raised by
    // keepDrawable to whatever the spin control needs to draw.
    prioritySpin =
        new wxSpinCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(50, -1), wxSP_ARROW_KEYS, 0, 10000, 50);
    keepDrawable(prioritySpin);
    add(priorityRow, prioritySpin);
    // Wrapped at 450 pixels so the note does not widen the priority row past the page.
    priorityNoteLabel = addWrappedLabel(page, priorityRow, "(the smaller the number, the higher the priority)", 450);
    continueScanCheck =
        addCheck(page, priorityRow, "Do not replace the write and continue to check the next rule", false);

    wxBoxSizer* addressRow = addBox(ruleColumn, wxHORIZONTAL, 0);
    ramAddressLabel = addLabel(page, addressRow, "Plays when writing to RAM address $");
    ramAddressText = addText(page, addressRow, 50);
    // Limits entry to four characters, the digits of an address written after the label's "$".
    ramAddressText->SetMaxLength(4);
    valueLabel = addLabel(page, addressRow, "with value $");
    valueText = addText(page, addressRow, 50);
    valueNoteLabel = addLabel(page, addressRow, "(leave blank to accept all values)");

    wxBoxSizer* conditionsColumn = addBox(ruleColumn, wxVERTICAL, 0);
    wxBoxSizer* conditionsRow = addBox(conditionsColumn, wxHORIZONTAL, 0);
    conditionsLabel = addLabel(page, conditionsRow, "Additional conditions");
    conditionsText = addText(page, conditionsRow, -1, wxEmptyString, 3);
    // Wrapped at 600 pixels, so the long explanation takes several lines below the conditions
    // field instead of one wide line.
    conditionsNoteLabel = addWrappedLabel(
        page, conditionsColumn,
        "(Each condition consists of one value on the left, one value on the right and one operator in the middle. "
        "Value can be a RAM address in hex with prefix 'A', a Hex value with prefix '$' or the value of the write as "
        "'W'. The operator can be '==', '<=', '>=' or '!='. Multiple conditions are separated by ';' and all "
        "conditions must be satisfied for the music file to play.  Eg \"A50==$1;A3<A4;A1==W\")",
        600);

    wxBoxSizer* replaceRow = addBox(ruleColumn, wxHORIZONTAL, 0);
    replaceValueLabel = addLabel(page, replaceRow, "Replace the write to that RAM address with another value $");
    replaceValueText = addText(page, replaceRow, -1);
    replaceValueNoteLabel = addLabel(page, replaceRow, "(leave blank to write the same value)");

    wxBoxSizer* playTypeColumn = addBox(ruleColumn, wxVERTICAL, 0);
    // Four play types in 4 columns lie in a single row; selection 0 starts on "Repeat".
    const wxString playTypes[] = {"Repeat", "Once and stop", "Once and return to previous",
                                  "Once on a separate channel"};
    playTypeRadioBox = new wxRadioBox(page, wxID_ANY, "Play type", wxDefaultPosition, wxDefaultSize,
                                      WXSIZEOF(playTypes), playTypes, 4, wxRA_SPECIFY_COLS);
    playTypeRadioBox->SetSelection(0);
    add(playTypeColumn, playTypeRadioBox);

    wxBoxSizer* audioFileRow = addBox(ruleColumn, wxHORIZONTAL, 0);
    audioFileLabel = addLabel(page, audioFileRow, "Audio file to play");
    audioFileChoice = addChoice(page, audioFileRow);
    audioFilePicker = addFilePicker(page, audioFileRow, "*.ogg*", 0);

    wxBoxSizer* buttonRow = addBox(ruleColumn, wxHORIZONTAL, 0);
    addRuleButton = addButton(page, buttonRow, "Add");
    modifyRuleButton = addButton(page, buttonRow, "Modify");
    deleteRuleButton = addButton(page, buttonRow, "Delete");
    // Starts empty and takes the rest of the button row's width.
    ruleMessageLabel = addLabel(page, buttonRow, wxEmptyString, 1);
    finishPage(audioPackPage, outer);
    return audioPackPage;
}

wxPanel* fraMirvo::buildRamViewerPage() {
    ramViewerPage = newPanel(notebook);
    auto* column = new wxBoxSizer(wxVERTICAL);
    ramViewerNoteLabel = addLabel(ramViewerPage, column, "Pause or Run Frame to update the values");
    wxBoxSizer* row = addBox(column, wxHORIZONTAL, 1);
    ramList = new wxListCtrl(ramViewerPage, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    // Added directly with stretch 1 and wxEXPAND, so the list fills the row in both directions.
    row->Add(ramList, 1, wxEXPAND);
    finishPage(ramViewerPage, column);
    return ramViewerPage;
}
