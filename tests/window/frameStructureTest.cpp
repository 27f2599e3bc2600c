/*
 * Checks the control tree the recording frame builds: seven notebook pages, each page's children
 * with their classes and labels, the controls' initial values and ranges, the one text length
 * limit, where tooltips sit, label wrapping, minimum sizes and the alignment of hot-key rows.
 * pageOutlines supplies the expected table that the structure test walks child by child against
 * each page's child list. The other tests walk the notebook's pages themselves, so they reach
 * every child the frame made, listed in a table or not. Each test reads the fixture's frame, which
 * must already be built when the test body runs.
 */
#include <map>

#include <wx/tooltip.h>

#include "tests/window/recordingFrame.h"

namespace {

// One expected child of a page: the window pointer read from the frame, the class it must report,
// and the label it must show once unwrapped.
struct control {
    wxWindow* window;
    // Compared by pointer with the child's GetClassInfo, so the child must report exactly this
    // class; a base or derived class fails.
    wxClassInfo* kind;
    // An empty string is still compared, so the audio pack page's message label must start with no
    // text at all.
    const char* label;  // null for a control without a label of its own
};

// A wrapped label breaks its text at blanks.
std::string unwrapped(wxString text) {
    // Turns each inserted line break back into a blank, e.g. "Cont. sc\ncapture" becomes "Cont. sc
    // capture" and matches the table; this restores the text only where a break took the place of
    // one blank.
    text.Replace("\n", " ");
    // A std::string, so EXPECT_EQ against the table's const char* compares contents rather than
    // pointers.
    return text.utf8_string();
}

// Shortens the table's class column; it is undefined right after the table so the name stays local
// to it.
#define KIND(className) wxCLASSINFO(className)

// Each page's controls in creation order, which is also the tab order.
std::vector<std::pair<wxWindow*, std::vector<control>>> pageOutlines(recordingFrame& f) {
    // Builds a fresh table on each call from the frame's member pointers as they are at that
    // moment. Within a page, entries follow creation order. The page order here does not matter to
    // the structure test, which looks each page up by pointer.
    return {
        {f.generalPage,
         {
             {f.romFileLabel, KIND(wxStaticText), "Game ROM file"},
             {f.romFilePicker, KIND(wxFilePickerCtrl), nullptr},
             {f.startGameButton, KIND(wxButton), "Start game"},
         }},
        {f.inputPage,
         {
             {f.player1Label, KIND(wxStaticText), "Player 1"},
             {f.pad1UpLabel, KIND(wxStaticText), "Up"},
             {f.pad1UpChoice, KIND(wxChoice), nullptr},
             {f.pad1DownLabel, KIND(wxStaticText), "Down"},
             {f.pad1DownChoice, KIND(wxChoice), nullptr},
             {f.pad1LeftLabel, KIND(wxStaticText), "Left"},
             {f.pad1LeftChoice, KIND(wxChoice), nullptr},
             {f.pad1RightLabel, KIND(wxStaticText), "Right"},
             {f.pad1RightChoice, KIND(wxChoice), nullptr},
             {f.pad1ALabel, KIND(wxStaticText), "A"},
             {f.pad1AChoice, KIND(wxChoice), nullptr},
             {f.pad1BLabel, KIND(wxStaticText), "B"},
             {f.pad1BChoice, KIND(wxChoice), nullptr},
             {f.pad1SelectLabel, KIND(wxStaticText), "Select"},
             {f.pad1SelectChoice, KIND(wxChoice), nullptr},
             {f.pad1StartLabel, KIND(wxStaticText), "Start"},
             {f.pad1StartChoice, KIND(wxChoice), nullptr},
             {f.player2Label, KIND(wxStaticText), "Player 2"},
             {f.pad2UpLabel, KIND(wxStaticText), "Up"},
             {f.pad2UpChoice, KIND(wxChoice), nullptr},
             {f.pad2DownLabel, KIND(wxStaticText), "Down"},
             {f.pad2DownChoice, KIND(wxChoice), nullptr},
             {f.pad2LeftLabel, KIND(wxStaticText), "Left"},
             {f.pad2LeftChoice, KIND(wxChoice), nullptr},
             {f.pad2RightLabel, KIND(wxStaticText), "Right"},
             {f.pad2RightChoice, KIND(wxChoice), nullptr},
             {f.pad2ALabel, KIND(wxStaticText), "A"},
             {f.pad2AChoice, KIND(wxChoice), nullptr},
             {f.pad2BLabel, KIND(wxStaticText), "B"},
             {f.pad2BChoice, KIND(wxChoice), nullptr},
             {f.pad2SelectLabel, KIND(wxStaticText), "Select"},
             {f.pad2SelectChoice, KIND(wxChoice), nullptr},
             {f.pad2StartLabel, KIND(wxStaticText), "Start"},
             {f.pad2StartChoice, KIND(wxChoice), nullptr},
             {f.specialKeysLabel, KIND(wxStaticText), "Special keys"},
             {f.endGameKeyLabel, KIND(wxStaticText), "End game"},
             {f.endGameKeyChoice, KIND(wxChoice), nullptr},
             {f.saveStateKeyLabel, KIND(wxStaticText), "Save state"},
             {f.saveStateKeyChoice, KIND(wxChoice), nullptr},
             {f.loadStateKeyLabel, KIND(wxStaticText), "Load state"},
             {f.loadStateKeyChoice, KIND(wxChoice), nullptr},
             {f.screenCaptureKeyLabel, KIND(wxStaticText), "Screen capture"},
             {f.screenCaptureKeyChoice, KIND(wxChoice), nullptr},
             {f.generateDataKeyLabel, KIND(wxStaticText), "Generate data"},
             {f.generateDataKeyChoice, KIND(wxChoice), nullptr},
             {f.pauseKeyLabel, KIND(wxStaticText), "Pause"},
             {f.pauseKeyChoice, KIND(wxChoice), nullptr},
             {f.runFrameKeyLabel, KIND(wxStaticText), "Run frame"},
             {f.runFrameKeyChoice, KIND(wxChoice), nullptr},
             {f.contCaptureKeyLabel, KIND(wxStaticText), "Cont. sc capture"},
             {f.contCaptureKeyChoice, KIND(wxChoice), nullptr},
         }},
        {f.videoPage,
         {
             {f.screenSizeLabel, KIND(wxStaticText), "Screen size:"},
             {f.size1xRadio, KIND(wxRadioButton), "1x"},
             {f.size2xRadio, KIND(wxRadioButton), "2x"},
             {f.size4xRadio, KIND(wxRadioButton), "4x"},
             {f.sizeCustomRadio, KIND(wxRadioButton), "Custom"},
             {f.customWidthLabel, KIND(wxStaticText), "width"},
             {f.customWidthText, KIND(wxTextCtrl), nullptr},
             {f.customTimesLabel, KIND(wxStaticText), "X"},
             {f.customHeightLabel, KIND(wxStaticText), "height"},
             {f.customHeightText, KIND(wxTextCtrl), nullptr},
             {f.captureRateLabel, KIND(wxStaticText), "Rate of continuous screen capture: 1 screen in every "},
             {f.captureRateSpin, KIND(wxSpinCtrl), nullptr},
             {f.captureRateUnitLabel, KIND(wxStaticText), "frames"},
             {f.useGraphicsPackCheck, KIND(wxCheckBox), "Use graphics pack"},
             {f.recordModeRadioBox, KIND(wxRadioBox), "Generate data for graphics pack editor"},
             {f.ignoreEdgeTilesCheck, KIND(wxCheckBox),
              "Ignore tiles near the edge of the screen when generating data"},
             {f.chrRamNoMatchCheck, KIND(wxCheckBox),
              "Do not use address matching and data generation for CHR RAM game"},
         }},
        {f.audioPage,
         {
             {f.useAudioPackCheck, KIND(wxCheckBox), "Use audio pack"},
         }},
        {f.graphicsPackPage,
         {
             {f.loadPackDataButton, KIND(wxButton), "Load pack data"},
             {f.savePackDataButton, KIND(wxButton), "Save pack data"},
             {f.packScaleLabel, KIND(wxStaticText), "Graphics pack scale"},
             {f.scale1xRadio, KIND(wxRadioButton), "1x"},
             {f.scale2xRadio, KIND(wxRadioButton), "2x"},
             {f.scale4xRadio, KIND(wxRadioButton), "4x"},
             {f.showAllTilesCheck, KIND(wxCheckBox), "Show all tiles in the screen shot"},
             {f.screenShotLabel, KIND(wxStaticText), "Screen shot"},
             {f.screenShotChoice, KIND(wxChoice), nullptr},
             {f.optimizeButton, KIND(wxButton), "Optimize"},
             {f.tilesLabel, KIND(wxStaticText), "Tiles"},
             {f.tileList, KIND(wxListBox), nullptr},
             {f.screenShotPanel, KIND(wxPanel), nullptr},
             {f.tilePreviewPanel, KIND(wxPanel), nullptr},
             {f.mapTileLabel, KIND(wxStaticText), "Map the selected tile to custom tile:"},
             {f.imageLabel, KIND(wxStaticText), "Image"},
             {f.imageChoice, KIND(wxChoice), nullptr},
             {f.imageFilePicker, KIND(wxFilePickerCtrl), nullptr},
             {f.removeImageButton, KIND(wxButton), "Remove"},
             {f.overwriteWarningLabel, KIND(wxStaticText),
              "Warning: adding a file with same name will overwrite the existing file"},
             {f.tileLocationLabel, KIND(wxStaticText), "Tile location (Click on the image to select a tile)"},
             {f.tileXLabel, KIND(wxStaticText), "X"},
             {f.tileXText, KIND(wxTextCtrl), nullptr},
             {f.tileYLabel, KIND(wxStaticText), "Y"},
             {f.tileYText, KIND(wxTextCtrl), nullptr},
             {f.brightnessLabel, KIND(wxStaticText), "Brightness"},
             {f.brightnessText, KIND(wxTextCtrl), nullptr},
             {f.percentLabel, KIND(wxStaticText), "%"},
             {f.defaultForTileCheck, KIND(wxCheckBox), "Use as default for this tile ID regardless of palette"},
             {f.confirmSelectionButton, KIND(wxButton), "Confirm selection"},
             {f.cancelSelectionButton, KIND(wxButton), "Cancel selection"},
             {f.autoGenerateButton, KIND(wxButton), "Auto generate"},
             {f.batchMappingButton, KIND(wxButton), "Batch mapping"},
             {f.mapDarkPaletteButton, KIND(wxButton), "Map dark palette"},
             {f.customizePaletteButton, KIND(wxButton), "Customize palette"},
             {f.imagePanel, KIND(wxPanel), nullptr},
         }},
        {f.audioPackPage,
         {
             {f.loadAudioPackButton, KIND(wxButton), "Load audio pack data"},
             {f.saveAudioPackButton, KIND(wxButton), "Save audio pack data"},
             {f.playingRulesLabel, KIND(wxStaticText), "Playing rules"},
             {f.ruleList, KIND(wxListCtrl), nullptr},
             {f.priorityLabel, KIND(wxStaticText), "Priority"},
             {f.prioritySpin, KIND(wxSpinCtrl), nullptr},
             {f.priorityNoteLabel, KIND(wxStaticText), "(the smaller the number, the higher the priority)"},
             {f.continueScanCheck, KIND(wxCheckBox), "Do not replace the write and continue to check the next rule"},
             {f.ramAddressLabel, KIND(wxStaticText), "Plays when writing to RAM address $"},
             {f.ramAddressText, KIND(wxTextCtrl), nullptr},
             {f.valueLabel, KIND(wxStaticText), "with value $"},
             {f.valueText, KIND(wxTextCtrl), nullptr},
             {f.valueNoteLabel, KIND(wxStaticText), "(leave blank to accept all values)"},
             {f.conditionsLabel, KIND(wxStaticText), "Additional conditions"},
             {f.conditionsText, KIND(wxTextCtrl), nullptr},
             {f.conditionsNoteLabel, KIND(wxStaticText),
              "(Each condition consists of one value on the left, one value on the right and one operator in the "
              "middle. Value can be a RAM address in hex with prefix 'A', a Hex value with prefix '$' or the value of "
              "the write as 'W'. The operator can be '==', '<=', '>=' or '!='. Multiple conditions are separated by "
              "';' and all conditions must be satisfied for the music file to play.  Eg \"A50==$1;A3<A4;A1==W\")"},
             {f.replaceValueLabel, KIND(wxStaticText), "Replace the write to that RAM address with another value $"},
             {f.replaceValueText, KIND(wxTextCtrl), nullptr},
             {f.replaceValueNoteLabel, KIND(wxStaticText), "(leave blank to write the same value)"},
             {f.playTypeRadioBox, KIND(wxRadioBox), "Play type"},
             {f.audioFileLabel, KIND(wxStaticText), "Audio file to play"},
             {f.audioFileChoice, KIND(wxChoice), nullptr},
             {f.audioFilePicker, KIND(wxFilePickerCtrl), nullptr},
             {f.addRuleButton, KIND(wxButton), "Add"},
             {f.modifyRuleButton, KIND(wxButton), "Modify"},
             {f.deleteRuleButton, KIND(wxButton), "Delete"},
             {f.ruleMessageLabel, KIND(wxStaticText), ""},
         }},
        {f.ramViewerPage,
         {
             {f.ramViewerNoteLabel, KIND(wxStaticText), "Pause or Run Frame to update the values"},
             {f.ramList, KIND(wxListCtrl), nullptr},
         }},
    };
}

#undef KIND

TEST_F(frameTest, theFrameHoldsTheSevenPagesInOrderWithGeneralSelected) {
    // The frame is a top-level window with no parent.
    EXPECT_EQ(frame->GetParent(), nullptr);
    EXPECT_EQ(frame->GetTitle(), "");
    // Only these bits are required; the mask lets the frame carry other style flags besides.
    const long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL;
    EXPECT_EQ(frame->GetWindowStyleFlag() & style, style);
    // titles and pages are parallel arrays: index i pairs a tab text with the page that tab must
    // show.
    const char* titles[] = {"General",           "Input",     "Video", "Audio", "Graphics Pack Editor",
                            "Audio Pack Editor", "RAM Viewer"};
    const wxWindow* pages[] = {frame->generalPage,      frame->inputPage,     frame->videoPage,    frame->audioPage,
                               frame->graphicsPackPage, frame->audioPackPage, frame->ramViewerPage};
    // An assertion, so a notebook with fewer pages stops here before GetPage is asked for an index
    // it lacks.
    ASSERT_EQ(frame->notebook->GetPageCount(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(frame->notebook->GetPageText(i), titles[i]);
        EXPECT_EQ(frame->notebook->GetPage(i), pages[i]);
        // Tab traversal must be set on each page too, not only on the frame; the streamed title
        // names the failing page.
        EXPECT_TRUE(pages[i]->HasFlag(wxTAB_TRAVERSAL)) << titles[i];
    }
    // Index 0, the General page, is the tab shown at start.
    EXPECT_EQ(frame->notebook->GetSelection(), 0);
}

TEST_F(frameTest, eachPageHoldsItsControlsByKindLabelAndOrder) {
    for (const auto& [page, controls] : pageOutlines(*frame)) {
        // The page's own tab text labels every failure message, found through FindPage so the
        // message does not depend on this table's page order.
        const wxString title = frame->notebook->GetPageText(frame->notebook->FindPage(page));
        const wxWindowList& children = page->GetChildren();
        // An assertion, so controls[i++] below never indexes past the table; one extra or missing
        // child ends the whole test at its first such page.
        ASSERT_EQ(children.size(), controls.size()) << title;
        size_t i = 0;
        // GetChildren yields children in creation order, which is what the table lists.
        for (wxWindow* child : children) {
            // i is advanced after indexing, so the message counts from one: the first child is
            // reported as "control 1".
            const control& want = controls[i++];
            EXPECT_EQ(child, want.window) << "control " << i << " of page " << title;
            // On a mismatch the message prints the class the child actually reports.
            EXPECT_EQ(child->GetClassInfo(), want.kind) << child->GetClassInfo()->GetClassName();
            // Null means the control's own label is not checked, as for choices, pickers, text
            // fields and panels.
            if (want.label) {
                EXPECT_EQ(unwrapped(child->GetLabel()), want.label);
            }
        }
    }
    // The recording-mode box offers exactly these three items in this order, laid out in one
    // column, so they stack vertically.
    const wxString recordModes[] = {"Automatic", "Manual", "None"};
    ASSERT_EQ(frame->recordModeRadioBox->GetCount(), 3u);
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(frame->recordModeRadioBox->GetString(i), recordModes[i]);
    EXPECT_EQ(frame->recordModeRadioBox->GetColumnCount(), 1u);
    // The play-type box has four items and four columns, so all four sit on a single row.
    const wxString playTypes[] = {"Repeat", "Once and stop", "Once and return to previous",
                                  "Once on a separate channel"};
    ASSERT_EQ(frame->playTypeRadioBox->GetCount(), 4u);
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(frame->playTypeRadioBox->GetString(i), playTypes[i]);
    EXPECT_EQ(frame->playTypeRadioBox->GetColumnCount(), 4u);
}

TEST_F(frameTest, controlsStartEmptyWithTheirInitialValues) {
    // The expected start value of every checkbox and radio button on the pages; the loop asserts
    // each one found is listed, so a new check or radio without an entry stops the test.
    std::map<wxWindow*, bool> checked = {
        {frame->size1xRadio, false},         {frame->size2xRadio, false},         {frame->size4xRadio, true},
        {frame->sizeCustomRadio, false},     {frame->scale1xRadio, false},        {frame->scale2xRadio, true},
        {frame->scale4xRadio, false},        {frame->useGraphicsPackCheck, true}, {frame->ignoreEdgeTilesCheck, true},
        {frame->chrRamNoMatchCheck, false},  {frame->useAudioPackCheck, false},   {frame->showAllTilesCheck, false},
        {frame->defaultForTileCheck, false}, {frame->continueScanCheck, false},
    };
    // Only the brightness field starts with text; the lookup below uses operator[], which yields
    // an empty string for any unlisted field, so every other text field must start empty.
    std::map<wxWindow*, wxString> texts = {{frame->brightnessText, "100"}};
    for (size_t page = 0; page < frame->notebook->GetPageCount(); ++page) {
        for (wxWindow* child : frame->notebook->GetPage(page)->GetChildren()) {
            const std::string name = describe(child);
            // Children of other kinds, such as labels, buttons, spin controls, lists and panels,
            // match none of these casts and are checked one by one after the loop.
            if (auto* choice = dynamic_cast<wxChoice*>(child)) {
                EXPECT_TRUE(choice->IsEmpty()) << name;
                // No item means no selection: GetSelection reports wxNOT_FOUND.
                EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND) << name;
            } else if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
                EXPECT_EQ(text->GetValue(), texts[text]) << name;
            } else if (auto* check = dynamic_cast<wxCheckBox*>(child)) {
                ASSERT_TRUE(checked.count(check)) << name;
                EXPECT_EQ(check->GetValue(), checked[check]) << name;
            } else if (auto* radio = dynamic_cast<wxRadioButton*>(child)) {
                ASSERT_TRUE(checked.count(radio)) << name;
                EXPECT_EQ(radio->GetValue(), checked[radio]) << name;
            }
        }
    }
    // Both radio boxes start on their first item: "Automatic" and "Repeat".
    EXPECT_EQ(frame->recordModeRadioBox->GetSelection(), 0);
    EXPECT_EQ(frame->playTypeRadioBox->GetSelection(), 0);
    EXPECT_TRUE(frame->tileList->IsEmpty());
    // The tile list allows several entries to be selected at once.
    EXPECT_TRUE(frame->tileList->HasMultipleSelection());
    // Both list controls start in report view with multiple selection allowed, and with neither
    // rows nor columns; columns must be added by other code before rows can be shown.
    for (wxListCtrl* list : {frame->ruleList, frame->ramList}) {
        EXPECT_TRUE(list->InReportView());
        EXPECT_FALSE(list->HasFlag(wxLC_SINGLE_SEL));
        EXPECT_EQ(list->GetItemCount(), 0);
        EXPECT_EQ(list->GetColumnCount(), 0);
    }
    // Continuous capture starts at one screen in every 5 frames, and the rate is kept between 1
    // and 999.
    EXPECT_EQ(frame->captureRateSpin->GetValue(), 5);
    EXPECT_EQ(frame->captureRateSpin->GetMin(), 1);
    EXPECT_EQ(frame->captureRateSpin->GetMax(), 999);
    // A rule's priority starts at 50, within 0 to 10000; the page's note says a smaller number
    // means a higher priority.
    EXPECT_EQ(frame->prioritySpin->GetValue(), 50);
    EXPECT_EQ(frame->prioritySpin->GetMin(), 0);
    EXPECT_EQ(frame->prioritySpin->GetMax(), 10000);
    for (wxFilePickerCtrl* picker : {frame->romFilePicker, frame->imageFilePicker, frame->audioFilePicker})
        EXPECT_EQ(picker->GetPath(), "");
    // Of the three pickers, only the ROM picker shows a path field beside its button.
    EXPECT_TRUE(frame->romFilePicker->HasTextCtrl());
    EXPECT_FALSE(frame->imageFilePicker->HasTextCtrl());
    EXPECT_FALSE(frame->audioFilePicker->HasTextCtrl());
}

// Text fields take all that is typed into them; only the RAM address stops at 4.
TEST_F(frameTest, onlyTheRamAddressFieldHasALengthLimit) {
    // Visits every text field on every page, whichever page it is on.
    for (size_t page = 0; page < frame->notebook->GetPageCount(); ++page) {
        for (wxWindow* child : frame->notebook->GetPage(page)->GetChildren()) {
            auto* text = dynamic_cast<wxTextCtrl*>(child);
            if (!text) continue;
            // ChangeValue clears the field without emitting a text event.
            text->ChangeValue("");
            // Twenty single-character writes, one at a time as typing would arrive, so a field
            // with a length limit stops taking them once it is full.
            for (int typed = 0; typed < 20; ++typed) text->WriteText("7");
            // The RAM address field must end as "7777", four characters; every other field keeps
            // all twenty.
            EXPECT_EQ(text->GetValue().length(), text == frame->ramAddressText ? 4u : 20u) << describe(text);
        }
    }
}

TEST_F(frameTest, tooltipsSitOnTheirControlsOnly) {
    // Every child with a tooltip and its exact text. Some labels share their choice's tip; the Run
    // frame label's tip ends in a blank and its choice must have no tip at all.
    const std::map<wxWindow*, wxString> tips = {
        {frame->generateDataKeyLabel,
         "Export the data of current frame to the graphics pack editor. Only available to manual mode."},
        {frame->generateDataKeyChoice,
         "Export the data of current frame to the graphics pack editor. Only available to manual mode."},
        {frame->pauseKeyLabel, "Pause and unpause the game"},
        {frame->pauseKeyChoice, "Pause and unpause the game"},
        {frame->runFrameKeyLabel, "Run 1 frame and pause the game. "},
        {frame->ignoreEdgeTilesCheck, "Useful for games which display garbage tiles along the edge of the screen"},
        {frame->chrRamNoMatchCheck, "Useful for games that modify the tile data before putting it into the CHR RAM"},
        {frame->optimizeButton, "Remove screen shots which all of its tiles can be found in other screens."},
        {frame->autoGenerateButton,
         "If a screen shot is selected, 'Auto generate' will create one file with background tiles with matching "
         "positions. If 'All' is selected, 'Auto generate' will create files with tiles packed together."},
        {frame->batchMappingButton,
         "Copy the mappings of a range of tiles and apply them to another location with a different palette. Useful "
         "for palette swap."},
    };
    for (size_t page = 0; page < frame->notebook->GetPageCount(); ++page) {
        for (wxWindow* child : frame->notebook->GetPage(page)->GetChildren()) {
            auto tip = tips.find(child);
            // A child missing from the map must have an empty tooltip, so a tip on any other
            // control fails here.
            EXPECT_EQ(child->GetToolTipText(), tip == tips.end() ? wxString() : tip->second) << describe(child);
        }
    }
}

TEST_F(frameTest, labelsWrapAndControlsKeepTheirMinimumSizes) {
    // Labels that wrap, each paired with the width every one of its lines must fit within.
    const std::pair<wxStaticText*, int> wrapped[] = {
        {frame->generateDataKeyLabel, 80}, {frame->pauseKeyLabel, 80},      {frame->runFrameKeyLabel, 80},
        {frame->contCaptureKeyLabel, 80},  {frame->priorityNoteLabel, 450}, {frame->conditionsNoteLabel, 600},
    };
    // Each line of a wrapped text within its width (the label itself may be wider).
    for (const auto& [label, width] : wrapped) {
        // '\0' as the escape character means no escape, so the label splits at every line break;
        // each line is measured in the label's own font.
        for (const wxString& line : wxSplit(label->GetLabel(), '\n', '\0'))
            EXPECT_LE(label->GetTextExtent(line).x, width) << label->GetLabel();
    }
    // Both of these hot-key labels are broken over at least two lines, the conditions note over at
    // least three, and the ROM file label stays on one.
    EXPECT_TRUE(frame->generateDataKeyLabel->GetLabel().Contains("\n"));
    EXPECT_TRUE(frame->contCaptureKeyLabel->GetLabel().Contains("\n"));
    EXPECT_GE(frame->conditionsNoteLabel->GetLabel().Freq('\n'), 2);
    EXPECT_FALSE(frame->romFileLabel->GetLabel().Contains("\n"));

    // Exact minimum sizes; a height of -1 leaves the height unconstrained while the width is
    // fixed.
    const std::pair<wxWindow*, wxSize> minimums[] = {
        {frame->customWidthText, {50, -1}}, {frame->customHeightText, {50, -1}}, {frame->customTimesLabel, {10, -1}},
        {frame->tileXText, {50, -1}},       {frame->tileYText, {50, -1}},        {frame->brightnessText, {50, -1}},
        {frame->ramAddressText, {50, -1}},  {frame->valueText, {50, -1}},        {frame->tileList, {200, 200}},
        {frame->ruleList, {650, 150}},
    };
    for (const auto& [window, size] : minimums) EXPECT_EQ(window->GetMinSize(), size) << describe(window);
    // The labels of a key column share one width: at least the column's own, and no
    // less than any label's text ("Screen capture" is wider than 80).
    const std::pair<std::vector<wxStaticText*>, int> keyColumns[] = {
        {{frame->pad1UpLabel, frame->pad1DownLabel, frame->pad1LeftLabel, frame->pad1RightLabel, frame->pad1ALabel,
          frame->pad1BLabel, frame->pad1SelectLabel, frame->pad1StartLabel},
         50},
        {{frame->pad2UpLabel, frame->pad2DownLabel, frame->pad2LeftLabel, frame->pad2RightLabel, frame->pad2ALabel,
          frame->pad2BLabel, frame->pad2SelectLabel, frame->pad2StartLabel},
         50},
        {{frame->endGameKeyLabel, frame->saveStateKeyLabel, frame->loadStateKeyLabel, frame->screenCaptureKeyLabel,
          frame->generateDataKeyLabel, frame->pauseKeyLabel, frame->runFrameKeyLabel, frame->contCaptureKeyLabel},
         80},
    };
    // A column's shared width is read from its first label and then required of all the others, so
    // any label with a differing minimum size fails.
    for (const auto& [labels, least] : keyColumns) {
        // With the width taken from the label, a text wider than the column's floor widens the
        // whole column: "Screen capture" pushes the special-keys column past 80.
        const int width = labels[0]->GetMinSize().x;
        EXPECT_GE(width, least);
        for (wxStaticText* label : labels) {
            EXPECT_EQ(label->GetMinSize(), wxSize(width, -1)) << describe(label);
            for (const wxString& line : wxSplit(label->GetLabel(), '\n', '\0'))
                EXPECT_GE(width, label->GetTextExtent(line).x) << describe(label);
        }
    }
    // The "X" between the custom width and height fields is centred in its cell.
    EXPECT_TRUE(frame->customTimesLabel->HasFlag(wxALIGN_CENTRE_HORIZONTAL));
    // Narrower than its entry and buttons, a GTK spin control would spill over its neighbours.
    EXPECT_GE(frame->prioritySpin->GetMinSize().x, 50);
    // The priority spin control's minimum width is never below the width it asks for itself.
    EXPECT_GE(frame->prioritySpin->GetMinSize().x, frame->prioritySpin->GetBestSize().x);

    // Label and choice are centred on each other in three hot-key rows; elsewhere
    // both start at the top of their row.
    showPage(frame->inputPage);
    // Vertical midpoint of a window, rounded down: a rect at y 100 of height 25 gives 112.
    const auto middle = [](wxWindow* w) { return w->GetRect().y + w->GetRect().height / 2; };
    // The three special-key rows whose label and choice must be centred on each other.
    const std::pair<wxWindow*, wxWindow*> centred[] = {{frame->generateDataKeyLabel, frame->generateDataKeyChoice},
                                                       {frame->pauseKeyLabel, frame->pauseKeyChoice},
                                                       {frame->runFrameKeyLabel, frame->runFrameKeyChoice}};
    // A tolerance of 1 absorbs the rounding of odd heights in the midpoint.
    for (const auto& [label, choice] : centred) EXPECT_NEAR(middle(label), middle(choice), 1) << describe(label);
    // The continuous-capture label is wrapped over two lines like the generate-data one, yet it
    // shares its top edge with its choice rather than being centred.
    EXPECT_EQ(frame->contCaptureKeyLabel->GetRect().y, frame->contCaptureKeyChoice->GetRect().y);
    // The pad rows are top-aligned too, as the first row of player 1 shows.
    EXPECT_EQ(frame->pad1UpLabel->GetRect().y, frame->pad1UpChoice->GetRect().y);
}

}  // namespace
