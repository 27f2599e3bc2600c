/*
 * Checks the generated batch dialog by itself, without the game. recordingBatchMap overrides every
 * handler to log its name and skip the event, so the tests see which handler ran while default
 * processing still continues. The first test compares the children's order, classes and texts with
 * a table and checks list styles and sizes. The second sends each control's event and expects
 * exactly its handler, or none; paints come from real repaints because only the toolkit makes
 * them. The last test moves controls out of a dialog, deletes it, and checks that their
 * connections to it were removed.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/generated/batchMap.h"
#include "tests/window/recordingFrame.h"

namespace {

// The generated dialog with every handler recording its name before it lets the
// event pass on, as the defaults do.
class recordingBatchMap : public batchMap {
public:
    // The size passed here is the minimum the first test checks.
    recordingBatchMap() : batchMap(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(761, 537)) {}
    std::vector<std::string> ran;

// Skip lets the event go on to default processing, as the generated defaults do.
#define MIRVO_RECORD(handler, eventClass)      \
    void handler(eventClass& event) override { \
        ran.push_back(#handler);               \
        event.Skip();                          \
    }
    MIRVO_RECORD(onSourceImage, wxCommandEvent)
    MIRVO_RECORD(onFirstTile, wxCommandEvent)
    MIRVO_RECORD(onLastTile, wxCommandEvent)
    MIRVO_RECORD(onPalette, wxCommandEvent)
    MIRVO_RECORD(onTargetImage, wxCommandEvent)
    MIRVO_RECORD(onTargetFilePicked, wxFileDirPickerEvent)
    MIRVO_RECORD(onAddMappings, wxCommandEvent)
    MIRVO_RECORD(onCancel, wxCommandEvent)
    MIRVO_RECORD(onTargetClick, wxMouseEvent)
    // Kept apart: the toolkit paints the panels whenever it likes.
    std::vector<recordedPaint> painted;
    // Paint handlers log into painted, not ran, and the paint rows check that ran stays empty.
    MIRVO_RECORD_PAINT(onSourcePaint)
    MIRVO_RECORD_PAINT(onTargetPaint)
#undef MIRVO_RECORD
#undef MIRVO_RECORD_PAINT
};

class batchMapStructure : public ::testing::Test {
protected:
    void SetUp() override { dialog = new recordingBatchMap; }
    void TearDown() override {
        // Top-level windows are destroyed at idle time, so events are pumped for the deletion to
        // happen.
        dialog->Destroy();
        processEvents(2);
    }
    recordingBatchMap* dialog = nullptr;
};

struct member {
    wxWindow* control;
    const char* kind;
    const char* label;  // "" for a control without one
};

// The 24 controls in their order, kinds and texts; the lists single-selection and
// at least 200x100 with labels at least 130 wide; the fields and choices as built.
TEST_F(batchMapStructure, theDialogHoldsItsControlsInOrderWithTheirTextsAndSizes) {
    recordingBatchMap& d = *dialog;
    // Entries pair with members by position: class name, then the label or text value expected.
    const std::vector<std::pair<const char*, const char*>> want = {
        {"wxStaticText", "Select the source image:"},
        {"wxChoice", ""},
        {"wxStaticText", "The first tile:"},
        {"wxListBox", ""},
        {"wxStaticText", "The last tile:"},
        {"wxListBox", ""},
        {"wxPanel", ""},
        {"wxStaticText", "Select a new palette:"},
        {"wxListBox", ""},
        {"wxStaticText", "Add new mappings to image:"},
        {"wxChoice", ""},
        {"wxFilePickerCtrl", ""},
        {"wxStaticText", "Warning: adding a file with same name will overwrite the existing file"},
        {"wxStaticText", "Select new location for the first tile (Click on the image to select a tile)"},
        {"wxStaticText", "X"},
        {"wxTextCtrl", ""},
        {"wxStaticText", "Y"},
        {"wxTextCtrl", ""},
        {"wxStaticText", "Brightness"},
        {"wxTextCtrl", "100"},
        {"wxStaticText", "%"},
        {"wxButton", "Add mappings"},
        {"wxButton", "Cancel"},
        {"wxPanel", ""},
    };
    const std::vector<wxWindow*> members = {
        d.sourceImageLabel, d.sourceImageChoice, d.firstTileLabel, d.firstTileList, d.lastTileLabel,
        d.lastTileList, d.sourcePanel, d.paletteLabel, d.paletteList, d.targetImageLabel,
        d.targetImageChoice, d.targetFilePicker, d.overwriteWarningLabel, d.locationLabel, d.locationXLabel,
        d.locationXText, d.locationYLabel, d.locationYText, d.brightnessLabel, d.brightnessPercentText,
        d.percentLabel, d.addMappingsButton, d.cancelButton, d.targetPanel,
    };
    const std::vector<wxWindow*> children(d.GetChildren().begin(), d.GetChildren().end());
    // A fatal check, because the loop below compares by index and would report every entry after
    // an order change.
    ASSERT_EQ(children, members);
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(wxString(children[i]->GetClassInfo()->GetClassName()), want[i].first) << i;
        // Text fields are judged by their value, other controls by label; the file picker's text
        // is not checked.
        const wxString text = dynamic_cast<wxTextCtrl*>(children[i]) ? dynamic_cast<wxTextCtrl*>(children[i])->GetValue()
                                                                   : children[i]->GetLabel();
        if (!dynamic_cast<wxFilePickerCtrl*>(children[i])) {
            EXPECT_EQ(text, want[i].second) << i;
        }
    }

    for (wxListBox* list : {d.firstTileList, d.lastTileList, d.paletteList}) {
        EXPECT_TRUE(list->IsEmpty());
        EXPECT_FALSE(list->HasFlag(wxLB_MULTIPLE) || list->HasFlag(wxLB_EXTENDED));
        EXPECT_GE(list->GetMinSize().x, 200);
        EXPECT_GE(list->GetMinSize().y, 100);
    }
    for (wxWindow* label : {d.firstTileLabel, d.lastTileLabel, d.paletteLabel}) EXPECT_GE(label->GetMinSize().x, 130);
    EXPECT_TRUE(d.sourceImageChoice->IsEmpty());
    EXPECT_TRUE(d.targetImageChoice->IsEmpty());
    EXPECT_EQ(d.targetFilePicker->GetPath(), "");
    EXPECT_EQ(d.targetFilePicker->GetTextCtrl(), nullptr) << "the picker is a button only";
    // The close box of a dialog ends with wxID_CANCEL, so a Cancel button with that ID could not
    // be told apart from it.
    EXPECT_NE(d.cancelButton->GetId(), wxID_CANCEL) << "the close box would share its result";
    EXPECT_GE(d.GetSize().x, 761);
    EXPECT_GE(d.GetSize().y, 537);
}

std::unique_ptr<wxEvent> eventFor(wxWindow* control, wxEventType type) {
    // Each event is built as the class its handler takes: the picker event carries a path and the
    // mouse event needs no ID.
    std::unique_ptr<wxEvent> event;
    if (type == wxEVT_FILEPICKER_CHANGED)
        event = std::make_unique<wxFileDirPickerEvent>(type, control, control->GetId(), "/tmp/chosen.png");
    else if (type == wxEVT_LEFT_DOWN)
        event = std::make_unique<wxMouseEvent>(type);
    else
        event = std::make_unique<wxCommandEvent>(type, control->GetId());
    event->SetEventObject(control);
    return event;
}

// Each control's event runs exactly its handler, and a real repaint of a panel its
// paint handler; typing and a click on the source panel run none. Only the toolkit
// makes paint events, so a repaint may reach its handler more than once.
TEST_F(batchMapStructure, everyConnectedEventRunsExactlyItsHandler) {
    recordingBatchMap& d = *dialog;
    // The dialog must be shown for Refresh to produce real paint events.
    d.Show();
    struct row {
        wxWindow* control;
        wxEventType type;
        const char* handler;  // null: nothing runs
    };
    const row rows[] = {
        {d.sourceImageChoice, wxEVT_CHOICE, "onSourceImage"},
        {d.firstTileList, wxEVT_LISTBOX, "onFirstTile"},
        {d.lastTileList, wxEVT_LISTBOX, "onLastTile"},
        {d.paletteList, wxEVT_LISTBOX, "onPalette"},
        {d.targetImageChoice, wxEVT_CHOICE, "onTargetImage"},
        {d.targetFilePicker, wxEVT_FILEPICKER_CHANGED, "onTargetFilePicked"},
        {d.addMappingsButton, wxEVT_BUTTON, "onAddMappings"},
        {d.cancelButton, wxEVT_BUTTON, "onCancel"},
        {d.targetPanel, wxEVT_LEFT_DOWN, "onTargetClick"},
        {d.sourcePanel, wxEVT_PAINT, "onSourcePaint"},
        {d.targetPanel, wxEVT_PAINT, "onTargetPaint"},
        {d.sourcePanel, wxEVT_LEFT_DOWN, nullptr},
        {d.locationXText, wxEVT_TEXT, nullptr},
        {d.locationYText, wxEVT_TEXT, nullptr},
        {d.brightnessPercentText, wxEVT_TEXT, nullptr},
    };
    for (const row& r : rows) {
        d.ran.clear();
        std::vector<std::string> got;
        if (r.type == wxEVT_PAINT) {
            // The other panel may repaint meanwhile; only this one's paints count.
            d.painted.clear();
            r.control->Refresh();
            // Events are pumped up to 50 rounds until this panel has painted, then the rest are
            // drained.
            for (int round = 0; round < 50 && paintsOf(d.painted, r.control).empty(); ++round) processEvents(1);
            processEvents();
            EXPECT_TRUE(d.ran.empty()) << describe(r.control);
            got = paintsOf(d.painted, r.control);
        } else {
            // HandleWindowEvent dispatches straight through the control's handlers, so whatever
            // runs has run before got is read.
            r.control->HandleWindowEvent(*eventFor(r.control, r.type));
            got = d.ran;
        }
        const std::vector<std::string> want = r.handler ? std::vector<std::string>{r.handler} : std::vector<std::string>{};
        EXPECT_EQ(got, want) << describe(r.control);
    }
}

// Names the generated handlers as the dialog connects them.
class plainBatchMap : public batchMap {
public:
    // No size is given; these dialogs are only used for their connections.
    plainBatchMap() : batchMap(nullptr, wxID_ANY, wxEmptyString) {}
    struct sample {
        wxWindow* control;
        std::function<bool(batchMap*)> unbind;  // true when the connection existed
    };
    std::vector<sample> samples() {
        // Six of the dialog's connections, one of each event kind.
        return {
            of(sourceImageChoice, wxEVT_CHOICE, &plainBatchMap::onSourceImage),
            of(firstTileList, wxEVT_LISTBOX, &plainBatchMap::onFirstTile),
            of(targetFilePicker, wxEVT_FILEPICKER_CHANGED, &plainBatchMap::onTargetFilePicked),
            of(cancelButton, wxEVT_BUTTON, &plainBatchMap::onCancel),
            of(targetPanel, wxEVT_LEFT_DOWN, &plainBatchMap::onTargetClick),
            of(sourcePanel, wxEVT_PAINT, &plainBatchMap::onSourcePaint),
        };
    }

private:
    template <class Event>
    static sample of(wxWindow* control, const wxEventTypeTag<Event>& type, void (batchMap::*handler)(Event&)) {
        // Unbind returns true only when a binding for this event, handler and object existed, and
        // removes it.
        return {control, [control, type, handler](batchMap* d) { return control->Unbind(type, handler, d); }};
    }
};

// Controls taken out of the dialog keep none of its connections once its destructor
// has run.
TEST(batchMapConnections, theDestructorDisconnectsEveryConnection) {
    auto* living = new plainBatchMap;
    // Shows that the sampled connections exist while the dialog lives; unbinding them also leaves
    // nothing for Destroy to do.
    for (const auto& s : living->samples()) EXPECT_TRUE(s.unbind(living)) << describe(s.control);
    living->Destroy();

    auto* dying = new plainBatchMap;
    auto* holder = new wxFrame(nullptr, wxID_ANY, wxEmptyString);
    const auto samples = dying->samples();
    // Reparenting keeps the controls alive after the dialog is deleted, so their bindings can
    // still be queried.
    for (const auto& s : samples) s.control->Reparent(holder);
    std::vector<std::string> stillConnected;
    // The old pointer is kept only as the object the unbind compares against.
    batchMap* const was = dying;
    new destroyWatch(dying, [&] {
        for (const auto& s : samples)
            if (s.unbind(was)) stillConnected.push_back(describe(s.control));
    });
    // Deleted directly rather than with Destroy, so the destructor runs here and the watch's
    // callback runs before the check.
    delete dying;
    EXPECT_EQ(stillConnected, std::vector<std::string>{});
    holder->Destroy();
    processEvents(2);
}

}  // namespace
