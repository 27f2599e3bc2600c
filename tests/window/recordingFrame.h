#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/generated/fraMirvo.h"
#include "tests/window/toolkit.h"

// A paint handler that ran, with the window the paint was for.
struct recordedPaint {
    wxObject* window;
    std::string handler;
};

// The handlers the paints of one window ran, a repeat of the last one left out.
inline std::vector<std::string> paintsOf(const std::vector<recordedPaint>& painted, const wxWindow* window) {
    std::vector<std::string> handlers;
    for (const recordedPaint& p : painted) {
        if (p.window == window && (handlers.empty() || handlers.back() != p.handler)) handlers.push_back(p.handler);
    }
    return handlers;
}

#define MIRVO_RECORD_PAINT(handler)                            \
    void handler(wxPaintEvent& event) override {               \
        painted.push_back({event.GetEventObject(), #handler}); \
        event.Skip();                                          \
    }

// The generated frame with every handler recording its name before it lets the
// event pass on, as the defaults do.
class recordingFrame : public fraMirvo {
public:
    recordingFrame() : fraMirvo(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(700, 600)) {}
    std::vector<std::string> ran;
    // Kept apart: the toolkit paints the panels whenever it likes.
    std::vector<recordedPaint> painted;

#define MIRVO_RECORD(handler, eventClass)      \
    void handler(eventClass& event) override { \
        ran.push_back(#handler);               \
        event.Skip();                          \
    }
    MIRVO_RECORD(onStartGame, wxCommandEvent)
    MIRVO_RECORD(onPad1Up, wxCommandEvent)
    MIRVO_RECORD(onPad1Down, wxCommandEvent)
    MIRVO_RECORD(onPad1Left, wxCommandEvent)
    MIRVO_RECORD(onPad1Right, wxCommandEvent)
    MIRVO_RECORD(onPad1A, wxCommandEvent)
    MIRVO_RECORD(onPad1B, wxCommandEvent)
    MIRVO_RECORD(onPad1Select, wxCommandEvent)
    MIRVO_RECORD(onPad1Start, wxCommandEvent)
    MIRVO_RECORD(onPad2Up, wxCommandEvent)
    MIRVO_RECORD(onPad2Down, wxCommandEvent)
    MIRVO_RECORD(onPad2Left, wxCommandEvent)
    MIRVO_RECORD(onPad2Right, wxCommandEvent)
    MIRVO_RECORD(onPad2A, wxCommandEvent)
    MIRVO_RECORD(onPad2B, wxCommandEvent)
    MIRVO_RECORD(onPad2Select, wxCommandEvent)
    MIRVO_RECORD(onPad2Start, wxCommandEvent)
    MIRVO_RECORD(onHotKeyEndGame, wxCommandEvent)
    MIRVO_RECORD(onHotKeySaveState, wxCommandEvent)
    MIRVO_RECORD(onHotKeyLoadState, wxCommandEvent)
    MIRVO_RECORD(onHotKeyScreenCapture, wxCommandEvent)
    MIRVO_RECORD(onHotKeyGenerateData, wxCommandEvent)
    MIRVO_RECORD(onHotKeyPause, wxCommandEvent)
    MIRVO_RECORD(onHotKeyRunFrame, wxCommandEvent)
    MIRVO_RECORD(onHotKeyContCapture, wxCommandEvent)
    MIRVO_RECORD(onSize1x, wxCommandEvent)
    MIRVO_RECORD(onSize2x, wxCommandEvent)
    MIRVO_RECORD(onSize4x, wxCommandEvent)
    MIRVO_RECORD(onSizeCustom, wxCommandEvent)
    MIRVO_RECORD(onCustomWidth, wxCommandEvent)
    MIRVO_RECORD(onCustomHeight, wxCommandEvent)
    MIRVO_RECORD(onCaptureRate, wxSpinEvent)
    MIRVO_RECORD(onUseGraphicsPack, wxCommandEvent)
    MIRVO_RECORD(onRecordMode, wxCommandEvent)
    MIRVO_RECORD(onIgnoreEdgeTiles, wxCommandEvent)
    MIRVO_RECORD(onChrRamNoMatch, wxCommandEvent)
    MIRVO_RECORD(onUseAudioPack, wxCommandEvent)
    MIRVO_RECORD(onLoadPackData, wxCommandEvent)
    MIRVO_RECORD(onSavePackData, wxCommandEvent)
    MIRVO_RECORD(onPackScale, wxCommandEvent)
    MIRVO_RECORD(onShowAllTiles, wxCommandEvent)
    MIRVO_RECORD(onScreenShotChoice, wxCommandEvent)
    MIRVO_RECORD(onOptimize, wxCommandEvent)
    MIRVO_RECORD(onTileSelected, wxCommandEvent)
    MIRVO_RECORD(onImageChoice, wxCommandEvent)
    MIRVO_RECORD(onImageFilePicked, wxFileDirPickerEvent)
    MIRVO_RECORD(onRemoveImage, wxCommandEvent)
    MIRVO_RECORD(onConfirmSelection, wxCommandEvent)
    MIRVO_RECORD(onCancelSelection, wxCommandEvent)
    MIRVO_RECORD(onAutoGenerate, wxCommandEvent)
    MIRVO_RECORD(onBatchMapping, wxCommandEvent)
    MIRVO_RECORD(onMapDarkPalette, wxCommandEvent)
    MIRVO_RECORD(onCustomizePalette, wxCommandEvent)
    MIRVO_RECORD(onImageClick, wxMouseEvent)
    MIRVO_RECORD(onLoadAudioPack, wxCommandEvent)
    MIRVO_RECORD(onSaveAudioPack, wxCommandEvent)
    MIRVO_RECORD(onRuleSelected, wxListEvent)
    MIRVO_RECORD(onAudioFilePicked, wxFileDirPickerEvent)
    MIRVO_RECORD(onAddRule, wxCommandEvent)
    MIRVO_RECORD(onModifyRule, wxCommandEvent)
    MIRVO_RECORD(onDeleteRule, wxCommandEvent)
    MIRVO_RECORD_PAINT(onScreenShotPaint)
    MIRVO_RECORD_PAINT(onTilePreviewPaint)
    MIRVO_RECORD_PAINT(onImagePaint)
#undef MIRVO_RECORD
};

// A control as a failure message names it: its label, if any, and its class.
inline std::string describe(wxWindow* control) {
    wxString label = control->GetLabel();
    label.Replace("\n", " ");
    return (label + " (" + control->GetClassInfo()->GetClassName() + ")").utf8_string();
}

// Each control of a page or window lies wholly inside it, at no less than its minimum
// size, over no other, and a text shows every line whole.
inline void expectControlsWhole(wxWindow* parent, const std::string& where) {
    const wxRect inside(parent->GetClientSize());
    std::vector<wxWindow*> children(parent->GetChildren().begin(), parent->GetChildren().end());
    for (size_t i = 0; i < children.size(); ++i) {
        wxWindow* child = children[i];
        const wxRect area = child->GetRect();
        const wxSize least = child->GetEffectiveMinSize();
        EXPECT_TRUE(inside.Contains(area)) << describe(child) << " on " << where;
        EXPECT_GE(area.width, least.x) << describe(child) << " on " << where;
        EXPECT_GE(area.height, least.y) << describe(child) << " on " << where;
        if (child->IsKindOf(wxCLASSINFO(wxStaticText))) {
            for (const wxString& line : wxSplit(child->GetLabel(), '\n', '\0'))
                EXPECT_GE(area.width, child->GetTextExtent(line).x) << describe(child) << " is cut on " << where;
        }
        for (size_t j = i + 1; j < children.size(); ++j)
            EXPECT_FALSE(area.Intersects(children[j]->GetRect()))
                << describe(child) << " and " << describe(children[j]) << " on " << where;
    }
}

// A child window of a frame or dialog: its destructor runs after the window's own
// destructor and before the toolkit drops, by itself, what is still connected to it.
class destroyWatch : public wxWindow {
public:
    destroyWatch(wxWindow* parent, std::function<void()> check)
        : wxWindow(parent, wxID_ANY), atDestroy(std::move(check)) {}
    ~destroyWatch() override { atDestroy(); }

private:
    std::function<void()> atDestroy;
};

inline wxSize larger(wxSize a, const wxSize& b) {
    a.IncTo(b);
    return a;
}

// Each test gets a shown frame, on the shared X server of the run.
class frameTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new recordingFrame;
        frame->Show();
        processEvents();
    }
    void TearDown() override {
        frame->Destroy();
        processEvents(2);
    }
    // Shows a page and lets the toolkit lay it out.
    void showPage(wxWindow* page) {
        frame->notebook->SetSelection(frame->notebook->FindPage(page));
        processEvents();
    }
    // Asks the frame for a size, keeps it on the screen and waits until the toolkit
    // has applied both; the frame takes no less than its minimum.
    void resizeFrame(const wxSize& asked) {
        const wxSize size = larger(asked, frame->GetMinSize());
        frame->SetSize(asked);
        frame->Centre();
        ASSERT_TRUE(settleAtSize(frame, size))
            << "expected " << size.x << "x" << size.y << ", have " << frame->GetSize().x << "x" << frame->GetSize().y;
    }
    recordingFrame* frame = nullptr;
};
