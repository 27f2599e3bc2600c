/*
 * Builds the batch-mapping dialog's layout from the controlBoxes helpers and connects its events.
 * The layout has two stretching rows: the upper one holds the source column (image choice,
 * first-tile and last-tile lists) beside the source panel, and the lower one holds the palette and
 * target controls beside the target panel and its buttons. The constructor builds the layout, fits
 * and centres the dialog, and then binds each handler through eventConnections. The destructor
 * runs the same list to unbind them. fitToControls can run again once the choices have been
 * filled.
 */
#include "gui/generated/batchMap.h"

#include "gui/choiceSizing.h"
#include "gui/generated/controlBoxes.h"
#include "gui/layoutMinimum.h"

using namespace controlBoxes;

namespace {

// Texts at least this wide line the three lists up; a longer one keeps its whole text.
constexpr int listLabelWidth = 130;

// Each list allows a single selection and has a floor of 200×100. With stretch 1 and expansion, it
// takes the width its label leaves in the row.
wxListBox* addList(wxWindow* parent, wxSizer* row) {
    auto* list = new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    list->SetMinSize(wxSize(200, 100));
    add(row, list, 1, wxEXPAND);
    return list;
}

// For example, a label whose text needs 90 pixels gets 130, so the three lists start at the same
// x. A label needing 160 keeps 160 and pushes its list to the right.
wxStaticText* addListLabel(wxWindow* parent, wxSizer* row, const wxString& text) {
    wxStaticText* label = addLabel(parent, row, text);
    setLeastWidth(label, listLabelWidth);
    return label;
}

}  // namespace

// One list for both directions, so the destructor undoes exactly what the
// constructor connected.
template <class Link>
void batchMap::eventConnections(Link link) {
    // The member pointers name virtual handlers, so binding them with this as the object reaches
    // the dialog class's overrides. Of the two panels, only the target panel takes clicks.
    link(sourceImageChoice, wxEVT_CHOICE, &batchMap::onSourceImage);
    link(firstTileList, wxEVT_LISTBOX, &batchMap::onFirstTile);
    link(lastTileList, wxEVT_LISTBOX, &batchMap::onLastTile);
    link(paletteList, wxEVT_LISTBOX, &batchMap::onPalette);
    link(targetImageChoice, wxEVT_CHOICE, &batchMap::onTargetImage);
    link(targetFilePicker, wxEVT_FILEPICKER_CHANGED, &batchMap::onTargetFilePicked);
    link(addMappingsButton, wxEVT_BUTTON, &batchMap::onAddMappings);
    link(cancelButton, wxEVT_BUTTON, &batchMap::onCancel);
    link(targetPanel, wxEVT_LEFT_DOWN, &batchMap::onTargetClick);
    link(sourcePanel, wxEVT_PAINT, &batchMap::onSourcePaint);
    link(targetPanel, wxEVT_PAINT, &batchMap::onTargetPaint);
}

batchMap::batchMap(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxDialog(parent, id, title, pos, size, style) {
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);

    // Both main rows have stretch 1, so the vertical sizer splits its spare height evenly between
    // the source half and the target half.
    wxBoxSizer* upperRow = addBox(mainSizer, wxHORIZONTAL, 1);
    wxBoxSizer* sourceColumn = addBox(upperRow, wxVERTICAL, 1);
    wxBoxSizer* sourceRow = addBox(sourceColumn, wxHORIZONTAL, 0);
    sourceImageLabel = addLabel(this, sourceRow, "Select the source image:");
    sourceImageChoice = addChoice(this, sourceRow);
    // The first-tile and last-tile rows each have stretch 1, so they share the column's height
    // left after the image row.
    wxBoxSizer* firstRow = addBox(sourceColumn, wxHORIZONTAL, 1);
    firstTileLabel = addListLabel(this, firstRow, "The first tile:");
    firstTileList = addList(this, firstRow);
    wxBoxSizer* lastRow = addBox(sourceColumn, wxHORIZONTAL, 1);
    lastTileLabel = addListLabel(this, lastRow, "The last tile:");
    lastTileList = addList(this, lastRow);
    // The source panel and the source column both have stretch 1, so they split the upper row's
    // spare width evenly.
    sourcePanel = addPanel(this, upperRow, 1);

    // The palette list takes the row's spare height, and the buttons sit under the
    // target image: GTK's tall controls would not fit the dialog's height otherwise.
    wxBoxSizer* lowerRow = addBox(mainSizer, wxHORIZONTAL, 1);
    wxBoxSizer* targetColumn = addBox(lowerRow, wxVERTICAL, 1);
    wxBoxSizer* paletteRow = addBox(targetColumn, wxHORIZONTAL, 1);
    paletteLabel = addListLabel(this, paletteRow, "Select a new palette:");
    paletteList = addList(this, paletteRow);
    // With stretch 0 this block keeps its natural height, and the palette row above it gets the
    // rest of the column.
    wxBoxSizer* targetBlock = addBox(targetColumn, wxVERTICAL, 0);
    wxBoxSizer* targetRow = addBox(targetBlock, wxHORIZONTAL, 0);
    targetImageLabel = addLabel(this, targetRow, "Add new mappings to image:");
    targetImageChoice = addChoice(this, targetRow);
    // Stretch 1 with an extraStyle of 0: the picker takes the row's spare width and has no path
    // field.
    targetFilePicker = addFilePicker(this, targetRow, "*.png", 0, 1);
    wxBoxSizer* notes = addBox(targetBlock, wxVERTICAL, 0);
    overwriteWarningLabel =
        addLabel(this, notes, "Warning: adding a file with same name will overwrite the existing file");
    locationLabel = addLabel(this, notes, "Select new location for the first tile (Click on the image to select a tile)");
    wxBoxSizer* locationRow = addBox(targetBlock, wxHORIZONTAL, 0);
    locationXLabel = addLabel(this, locationRow, "X");
    locationXText = addText(this, locationRow, 50);
    locationYLabel = addLabel(this, locationRow, "Y");
    locationYText = addText(this, locationRow, 50);
    brightnessLabel = addLabel(this, locationRow, "Brightness");
    brightnessPercentText = addText(this, locationRow, 50, "100");
    percentLabel = addLabel(this, locationRow, "%");
    // The buttons are made before the panel, as they come in the tab order.
    wxBoxSizer* targetSide = addBox(lowerRow, wxVERTICAL, 1);
    // It is made with new rather than addBox, so it belongs to no sizer yet. It joins targetSide
    // only after the panel, which puts the buttons below the panel.
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    addMappingsButton = addButton(this, buttonRow, "Add mappings");
    // Not the toolkit's cancel identifier: the close box keeps a result of its own.
    cancelButton = addButton(this, buttonRow, "Cancel");
    targetPanel = addPanel(this, targetSide, 1);
    targetSide->Add(buttonRow, 0, wxEXPAND);

    SetSizer(mainSizer);
    // The dialog is fitted before centring, so Centre places the final size.
    fitToControls();
    Centre(wxBOTH);

    // The generic lambda parameters let one lambda take every event tag and handler type the list
    // passes.
    eventConnections(
        [this](wxEvtHandler* control, const auto& type, auto handler) { control->Bind(type, handler, this); });
}

// layoutMinimum gives the client area the sizer needs. ClientToWindowSize adds the dialog's
// decorations before the size is passed to growToAtLeast.
void batchMap::fitToControls() {
    limitChoiceWidths(this);
    growToAtLeast(this, ClientToWindowSize(layoutMinimum(GetSizer())));
}

// Unbind must match the control, event, handler and object of each Bind, and the shared list with
// the same this provides exactly that.
batchMap::~batchMap() {
    eventConnections(
        [this](wxEvtHandler* control, const auto& type, auto handler) { control->Unbind(type, handler, this); });
}
