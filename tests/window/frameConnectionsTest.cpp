/*
 * Checks the main frame's event wiring against a table of control, event kind and handler name.
 * Each child of each notebook page gets the event it sends when worked; panels also get a left
 * click and a toolkit repaint. The handler names the recording frame gathers in ran and painted
 * must equal the table's entry, or be empty when there is none. A second test unbinds one sample
 * connection of each kind, from a live frame and from one being deleted, to show the destructor
 * leaves none behind.
 */
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/window/recordingFrame.h"

namespace {

// own is the event the control sends when it is worked; leftDown and paint are only produced for
// panels.
enum class eventKind { own, leftDown, paint };

// Rows are keyed by control and kind, so one control may have several rows of different kinds, as
// imagePanel does.
struct connection {
    wxWindow* control;
    eventKind kind;
    const char* handler;
};

// The rows point at the frame's live controls; their order plays no part, as the test puts them
// into a map.
std::vector<connection> connectionTable(recordingFrame& f) {
    const auto own = eventKind::own;
    return {
        {f.startGameButton, own, "onStartGame"},
        {f.pad1UpChoice, own, "onPad1Up"},
        {f.pad1DownChoice, own, "onPad1Down"},
        {f.pad1LeftChoice, own, "onPad1Left"},
        {f.pad1RightChoice, own, "onPad1Right"},
        {f.pad1AChoice, own, "onPad1A"},
        {f.pad1BChoice, own, "onPad1B"},
        {f.pad1SelectChoice, own, "onPad1Select"},
        {f.pad1StartChoice, own, "onPad1Start"},
        {f.pad2UpChoice, own, "onPad2Up"},
        {f.pad2DownChoice, own, "onPad2Down"},
        {f.pad2LeftChoice, own, "onPad2Left"},
        {f.pad2RightChoice, own, "onPad2Right"},
        {f.pad2AChoice, own, "onPad2A"},
        {f.pad2BChoice, own, "onPad2B"},
        {f.pad2SelectChoice, own, "onPad2Select"},
        {f.pad2StartChoice, own, "onPad2Start"},
        {f.endGameKeyChoice, own, "onHotKeyEndGame"},
        {f.saveStateKeyChoice, own, "onHotKeySaveState"},
        {f.loadStateKeyChoice, own, "onHotKeyLoadState"},
        {f.screenCaptureKeyChoice, own, "onHotKeyScreenCapture"},
        {f.generateDataKeyChoice, own, "onHotKeyGenerateData"},
        {f.pauseKeyChoice, own, "onHotKeyPause"},
        {f.runFrameKeyChoice, own, "onHotKeyRunFrame"},
        {f.contCaptureKeyChoice, own, "onHotKeyContCapture"},
        {f.size1xRadio, own, "onSize1x"},
        {f.size2xRadio, own, "onSize2x"},
        {f.size4xRadio, own, "onSize4x"},
        {f.sizeCustomRadio, own, "onSizeCustom"},
        {f.customWidthText, own, "onCustomWidth"},
        {f.customHeightText, own, "onCustomHeight"},
        {f.captureRateSpin, own, "onCaptureRate"},
        {f.useGraphicsPackCheck, own, "onUseGraphicsPack"},
        {f.recordModeRadioBox, own, "onRecordMode"},
        {f.ignoreEdgeTilesCheck, own, "onIgnoreEdgeTiles"},
        {f.chrRamNoMatchCheck, own, "onChrRamNoMatch"},
        {f.useAudioPackCheck, own, "onUseAudioPack"},
        {f.loadPackDataButton, own, "onLoadPackData"},
        {f.savePackDataButton, own, "onSavePackData"},
        {f.scale1xRadio, own, "onPackScale"},
        {f.scale2xRadio, own, "onPackScale"},
        {f.scale4xRadio, own, "onPackScale"},
        {f.showAllTilesCheck, own, "onShowAllTiles"},
        {f.screenShotChoice, own, "onScreenShotChoice"},
        {f.optimizeButton, own, "onOptimize"},
        {f.tileList, own, "onTileSelected"},
        {f.imageChoice, own, "onImageChoice"},
        {f.imageFilePicker, own, "onImageFilePicked"},
        {f.removeImageButton, own, "onRemoveImage"},
        {f.confirmSelectionButton, own, "onConfirmSelection"},
        {f.cancelSelectionButton, own, "onCancelSelection"},
        {f.autoGenerateButton, own, "onAutoGenerate"},
        {f.batchMappingButton, own, "onBatchMapping"},
        {f.mapDarkPaletteButton, own, "onMapDarkPalette"},
        {f.customizePaletteButton, own, "onCustomizePalette"},
        {f.imagePanel, eventKind::leftDown, "onImageClick"},
        {f.loadAudioPackButton, own, "onLoadAudioPack"},
        {f.saveAudioPackButton, own, "onSaveAudioPack"},
        {f.ruleList, own, "onRuleSelected"},
        {f.audioFilePicker, own, "onAudioFilePicked"},
        {f.addRuleButton, own, "onAddRule"},
        {f.modifyRuleButton, own, "onModifyRule"},
        {f.deleteRuleButton, own, "onDeleteRule"},
        {f.screenShotPanel, eventKind::paint, "onScreenShotPaint"},
        {f.tilePreviewPanel, eventKind::paint, "onTilePreviewPaint"},
        {f.imagePanel, eventKind::paint, "onImagePaint"},
    };
}

// The control's identifier and, through SetEventObject, the control itself travel with the event,
// so the frame can tell which control sent it.
std::unique_ptr<wxEvent> commandEvent(wxEventType type, wxWindow* control) {
    auto event = std::make_unique<wxCommandEvent>(type, control->GetId());
    event->SetEventObject(control);
    return event;
}

// The event the control itself sends when the user works it; null for a control
// that sends none.
std::unique_ptr<wxEvent> ownEvent(wxWindow* control) {
    std::unique_ptr<wxEvent> event;
    // Each cast tests the control's class and the first match decides, so a control deriving from
    // two of these classes gets the event of the earlier check.
    if (dynamic_cast<wxButton*>(control)) return commandEvent(wxEVT_BUTTON, control);
    if (dynamic_cast<wxCheckBox*>(control)) return commandEvent(wxEVT_CHECKBOX, control);
    if (dynamic_cast<wxRadioButton*>(control)) return commandEvent(wxEVT_RADIOBUTTON, control);
    if (dynamic_cast<wxRadioBox*>(control)) return commandEvent(wxEVT_RADIOBOX, control);
    if (dynamic_cast<wxChoice*>(control)) return commandEvent(wxEVT_CHOICE, control);
    if (dynamic_cast<wxListBox*>(control)) return commandEvent(wxEVT_LISTBOX, control);
    if (dynamic_cast<wxTextCtrl*>(control)) return commandEvent(wxEVT_TEXT, control);
    // Spin, file picker and list controls need their own event classes rather than a plain command
    // event; these are built here and given the control as their object below.
    if (dynamic_cast<wxSpinCtrl*>(control)) {
        event = std::make_unique<wxSpinEvent>(wxEVT_SPINCTRL, control->GetId());
    } else if (dynamic_cast<wxFilePickerCtrl*>(control)) {
        // The picker event carries a fixed path, so the handler gets a chosen file without any
        // file dialog.
        event = std::make_unique<wxFileDirPickerEvent>(wxEVT_FILEPICKER_CHANGED, control, control->GetId(),
                                                       "/tmp/chosen.png");
    } else if (dynamic_cast<wxListCtrl*>(control)) {
        event = std::make_unique<wxListEvent>(wxEVT_LIST_ITEM_SELECTED, control->GetId());
    }
    // A control of none of these classes, such as a plain panel, leaves event null and is sent
    // nothing of its own.
    if (event) event->SetEventObject(control);
    return event;
}

std::unique_ptr<wxEvent> eventOf(eventKind kind, wxWindow* control) {
    if (kind == eventKind::own) return ownEvent(control);
    // No paint event is built here, because only the toolkit makes them; the test repaints panels
    // with Refresh instead. A left click is only made for panels.
    if (kind != eventKind::leftDown || !dynamic_cast<wxPanel*>(control)) return nullptr;
    auto event = std::make_unique<wxMouseEvent>(wxEVT_LEFT_DOWN);
    event->SetEventObject(control);
    return event;
}

// Every control of every page gets its own event and, if it is a panel, a left
// click and a real repaint; each runs exactly the handler the table names for it,
// and everything else runs nothing. Only the toolkit makes paint events, so a
// repaint may reach its handler more than once, and other panels' with it.
TEST_F(frameTest, everyControlEventRunsExactlyItsHandlerAndNothingElseRuns) {
    // A pair listed twice in the table collapses into one entry, which the size check below
    // catches.
    std::map<std::pair<wxWindow*, eventKind>, std::string> expected;
    for (const connection& row : connectionTable(*frame)) expected[{row.control, row.kind}] = row.handler;
    EXPECT_EQ(expected.size(), 66u) << "a control listed twice";

    size_t reached = 0;
    // Only each page's direct children are visited, so a connected control nested inside another
    // window is never reached and leaves reached short.
    for (size_t page = 0; page < frame->notebook->GetPageCount(); ++page) {
        // The page is shown first so that its panels are visible and the toolkit paints them.
        showPage(frame->notebook->GetPage(page));
        for (wxWindow* control : frame->notebook->GetPage(page)->GetChildren()) {
            for (eventKind kind : {eventKind::own, eventKind::leftDown, eventKind::paint}) {
                const bool repaint = kind == eventKind::paint && dynamic_cast<wxPanel*>(control);
                std::unique_ptr<wxEvent> event = eventOf(kind, control);
                // Non-panels get neither a click nor a repaint, and a control with no own event is
                // skipped for that kind.
                if (!event && !repaint) continue;
                frame->ran.clear();
                if (event) {
                    // Dispatched synchronously, so ran holds exactly the handlers this one event
                    // ran.
                    control->HandleWindowEvent(*event);
                } else {
                    // Other panels may repaint meanwhile; only this one's paints count.
                    frame->painted.clear();
                    control->Refresh();
                    // Events are processed one at a time, for up to 50 rounds, until this panel's
                    // own paint appears. The final processEvents drains whatever is still queued,
                    // so it cannot leak into the next control's check.
                    for (int round = 0; round < 50 && paintsOf(frame->painted, control).empty(); ++round) {
                        processEvents(1);
                    }
                    processEvents();
                }
                std::vector<std::string> want;
                // reached counts table rows found on some page; a row whose control never turns up
                // leaves it below the table's size.
                if (auto found = expected.find({control, kind}); found != expected.end()) {
                    want.push_back(found->second);
                    ++reached;
                }
                std::vector<std::string> got = frame->ran;
                // A repaint must run nothing but paint handlers, and only this panel's paints are
                // compared, since other panels may paint meanwhile.
                if (repaint) {
                    EXPECT_TRUE(frame->ran.empty());
                    got = paintsOf(frame->painted, control);
                }
                EXPECT_EQ(got, want) << describe(control) << " on page " << page << ", event kind "
                                     << static_cast<int>(kind);
            }
        }
    }
    EXPECT_EQ(reached, expected.size()) << "a connected control is not on any page";
}

// Names the generated handlers as the frame connects them.
class plainFrame : public fraMirvo {
public:
    plainFrame() : fraMirvo(nullptr, wxID_ANY, wxEmptyString) {}
    struct sample {
        wxWindow* control;
        std::function<bool(fraMirvo*)> unbind;  // true when the connection existed
    };
    // One connection of each kind of control and event.
    std::vector<sample> samples() {
        // Handlers named through plainFrame are the inherited fraMirvo members, so each pointer is
        // the same one the frame bound.
        return {
            of(startGameButton, wxEVT_BUTTON, &plainFrame::onStartGame),
            of(pad1UpChoice, wxEVT_CHOICE, &plainFrame::onPad1Up),
            of(scale1xRadio, wxEVT_RADIOBUTTON, &plainFrame::onPackScale),
            of(customWidthText, wxEVT_TEXT, &plainFrame::onCustomWidth),
            of(captureRateSpin, wxEVT_SPINCTRL, &plainFrame::onCaptureRate),
            of(useAudioPackCheck, wxEVT_CHECKBOX, &plainFrame::onUseAudioPack),
            of(recordModeRadioBox, wxEVT_RADIOBOX, &plainFrame::onRecordMode),
            of(tileList, wxEVT_LISTBOX, &plainFrame::onTileSelected),
            of(imageFilePicker, wxEVT_FILEPICKER_CHANGED, &plainFrame::onImageFilePicked),
            of(ruleList, wxEVT_LIST_ITEM_SELECTED, &plainFrame::onRuleSelected),
            of(imagePanel, wxEVT_LEFT_DOWN, &plainFrame::onImageClick),
            of(imagePanel, wxEVT_PAINT, &plainFrame::onImagePaint),
        };
    }

private:
    // The type tag and the handler's parameter share Event, so pairing an event type with a
    // handler for another event class fails to compile. Unbind succeeds only when a binding with
    // this type, method and frame exists, and it removes that binding.
    template <class Event>
    static sample of(wxWindow* control, const wxEventTypeTag<Event>& type, void (fraMirvo::*handler)(Event&)) {
        return {control, [control, type, handler](fraMirvo* f) { return control->Unbind(type, handler, f); }};
    }
};

// Controls taken out of a frame keep none of its connections once the frame's
// destructor has run.
TEST_F(frameTest, theDestructorDisconnectsEveryConnection) {
    // Every sample unbinding here shows the connections are bound on the controls with the frame
    // as the handler object.
    auto* living = new plainFrame;
    for (const auto& s : living->samples()) EXPECT_TRUE(s.unbind(living)) << describe(s.control);
    living->Destroy();

    auto* dying = new plainFrame;
    auto* holder = new wxFrame(nullptr, wxID_ANY, wxEmptyString);
    const auto samples = dying->samples();
    // Moving the controls to holder lets them outlive the frame, whose deletion would otherwise
    // destroy them with it.
    for (const auto& s : samples) s.control->Reparent(holder);
    std::vector<std::string> stillConnected;
    // Keeps the frame's address so the callback can still match connections against it after dying
    // is deleted.
    fraMirvo* const was = dying;
    new destroyWatch(dying, [&] {
        for (const auto& s : samples) {
            if (s.unbind(was)) stillConnected.push_back(describe(s.control));
        }
    });
    // delete runs the destructor at once, where Destroy would defer it.
    delete dying;
    EXPECT_EQ(stillConnected, std::vector<std::string>{});
    // Destroying holder also destroys the controls moved into it.
    holder->Destroy();
}

}  // namespace
