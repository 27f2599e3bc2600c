#include "gui/generated/batchMap.h"

#include <algorithm>

#include "gui/generated/controlBoxes.h"
#include "gui/layoutMinimum.h"

using namespace controlBoxes;

namespace {

// Texts at least this wide line the three lists up; a longer one keeps its whole text.
constexpr int listLabelWidth = 130;

wxListBox* addList(wxWindow* parent, wxSizer* row) {
    auto* list = new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    list->SetMinSize(wxSize(200, 100));
    add(row, list, 1, wxEXPAND);
    return list;
}

wxStaticText* addListLabel(wxWindow* parent, wxSizer* row, const wxString& text) {
    wxStaticText* label = addLabel(parent, row, text);
    label->SetMinSize(wxSize(std::max(listLabelWidth, label->GetBestSize().x), -1));
    return label;
}

}  // namespace

// One list for both directions, so the destructor undoes exactly what the
// constructor connected.
template <class Link>
void batchMap::eventConnections(Link link) {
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

    wxBoxSizer* upperRow = addBox(mainSizer, wxHORIZONTAL, 1);
    wxBoxSizer* sourceColumn = addBox(upperRow, wxVERTICAL, 1);
    wxBoxSizer* sourceRow = addBox(sourceColumn, wxHORIZONTAL, 0);
    sourceImageLabel = addLabel(this, sourceRow, "Select the source image:");
    sourceImageChoice = addChoice(this, sourceRow);
    wxBoxSizer* firstRow = addBox(sourceColumn, wxHORIZONTAL, 1);
    firstTileLabel = addListLabel(this, firstRow, "The first tile:");
    firstTileList = addList(this, firstRow);
    wxBoxSizer* lastRow = addBox(sourceColumn, wxHORIZONTAL, 1);
    lastTileLabel = addListLabel(this, lastRow, "The last tile:");
    lastTileList = addList(this, lastRow);
    sourcePanel = addPanel(this, upperRow, 1);

    wxBoxSizer* lowerRow = addBox(mainSizer, wxHORIZONTAL, 1);
    wxBoxSizer* targetColumn = addBox(lowerRow, wxVERTICAL, 1);
    wxBoxSizer* paletteRow = addBox(targetColumn, wxHORIZONTAL, 4);
    paletteLabel = addListLabel(this, paletteRow, "Select a new palette:");
    paletteList = addList(this, paletteRow);
    wxBoxSizer* targetBlock = addBox(targetColumn, wxVERTICAL, 5);
    wxBoxSizer* targetRow = addBox(targetBlock, wxHORIZONTAL, 0);
    targetImageLabel = addLabel(this, targetRow, "Add new mappings to image:");
    targetImageChoice = addChoice(this, targetRow);
    targetFilePicker = addFilePicker(this, targetRow, "*.png", 0, 1);
    wxBoxSizer* notes = addBox(targetBlock, wxVERTICAL, 2);
    overwriteWarningLabel =
        addLabel(this, notes, "Warning: adding a file with same name will overwrite the existing file");
    locationLabel = addLabel(this, notes, "Select new location for the first tile (Click on the image to select a tile)");
    wxBoxSizer* locationPart = addBox(targetBlock, wxVERTICAL, 2);
    wxBoxSizer* locationRow = addBox(locationPart, wxHORIZONTAL, 0);
    locationXLabel = addLabel(this, locationRow, "X");
    locationXText = addText(this, locationRow, 50);
    locationYLabel = addLabel(this, locationRow, "Y");
    locationYText = addText(this, locationRow, 50);
    brightnessLabel = addLabel(this, locationRow, "Brightness");
    brightnessPercentText = addText(this, locationRow, 50, "100");
    percentLabel = addLabel(this, locationRow, "%");
    wxBoxSizer* buttonRow = addBox(locationPart, wxHORIZONTAL, 0);
    addMappingsButton = addButton(this, buttonRow, "Add mappings");
    // Not the toolkit's cancel identifier: the close box keeps a result of its own.
    cancelButton = addButton(this, buttonRow, "Cancel");
    targetPanel = addPanel(this, lowerRow, 1);

    SetSizer(mainSizer);
    // GTK's controls are wider than their nominal widths, so the dialog may open
    // larger than asked rather than let its controls overlap.
    wxSize opening = size;
    opening.IncTo(ClientToWindowSize(layoutMinimum(mainSizer)));
    SetSize(opening);
    Layout();
    Centre(wxBOTH);

    eventConnections(
        [this](wxEvtHandler* control, const auto& type, auto handler) { control->Bind(type, handler, this); });
}

batchMap::~batchMap() {
    eventConnections(
        [this](wxEvtHandler* control, const auto& type, auto handler) { control->Unbind(type, handler, this); });
}
