/*
 * Drives the audio pack page with simulated pointer clicks and typed keys at the main window's
 * minimum size. Rules are added and then selected from the rule list. A refused change and a
 * failed save follow, and the test checks that the reason shown beside the buttons fits within the
 * page without covering any other control. The final page is saved as a screenshot.
 */
#include <filesystem>

#include <wx/uiaction.h>

#include "audio/audio.h"
#include "core/cartridge.h"
#include "gui/fieldText.h"
#include "tests/window/mainWindow.h"

namespace {

class audioPackScreenTest : public mainWindowTest {
public:
    // With no point given the click lands at the control's centre; events are processed after the
    // move so the toolkit sees the pointer arrive before the click.
    void click(wxWindow* control, wxPoint at = wxDefaultPosition) {
        const wxRect area = control->GetScreenRect();
        if (at == wxDefaultPosition) at = wxPoint(area.width / 2, area.height / 2);
        simulator.MouseMove(area.GetPosition() + at);
        processEvents();
        simulator.MouseClick();
        processEvents(10);
    }
    void type(wxTextCtrl* field, const char* text) {
        // Clearing first means typing replaces the old text; with an empty string the field is
        // just left empty.
        field->Clear();
        click(field);
        simulator.Text(text);
        processEvents(10);
    }
    wxUIActionSimulator simulator;
};

// Typed on the keyboard and clicked with the pointer, at the window's minimum size, the
// reason for a refusal showing in the button row; saved as a screenshot to look at.
TEST_F(audioPackScreenTest, rulesAreTypedAndClickedInAtTheMinimumSize) {
    const std::string romPath = folder.file("game.nes");
    writeFileBytes(romPath, drawingBatteryGame().bytes());
    frame->romFilePicker->SetPath(fromBytes(romPath));
    const wxSize minimum = frame->GetMinSize();
    frame->SetSize(minimum);
    frame->Centre();
    ASSERT_TRUE(settleAtSize(frame, minimum));
    frame->notebook->SetSelection(frame->notebook->FindPage(frame->audioPackPage));
    settle(frame->audioPackPage);
    gAudio->rules.clear();
    gAudio->audioFiles = {"theme.ogg", "boss.ogg"};

    click(frame->loadAudioPackButton);
    // The two audio files are listed after two other entries, so selection 2 below names the first
    // file and gives fileIndex 0.
    EXPECT_EQ(frame->audioFileChoice->GetCount(), 4u);
    type(frame->ramAddressText, "7f0");
    type(frame->valueText, "12");
    frame->audioFileChoice->SetSelection(2);
    click(frame->addRuleButton);
    ASSERT_EQ(gAudio->rules.size(), 1u);
    EXPECT_EQ(gAudio->rules[0].address, 0x7F0);
    EXPECT_TRUE(gAudio->rules[0].checkValue);
    EXPECT_EQ(gAudio->rules[0].value, 0x12);
    EXPECT_EQ(gAudio->rules[0].fileIndex, 0);

    frame->prioritySpin->SetValue(40);
    type(frame->ramAddressText, "3c");
    type(frame->valueText, "");
    type(frame->replaceValueText, "0");
    type(frame->conditionsText, "A50==$1;A60!=W");
    frame->playTypeRadioBox->SetSelection(2);
    frame->audioFileChoice->SetSelection(3);
    click(frame->addRuleButton);
    frame->prioritySpin->SetValue(60);
    type(frame->ramAddressText, "7f1");
    type(frame->replaceValueText, "");
    type(frame->conditionsText, "");
    frame->playTypeRadioBox->SetSelection(0);
    frame->audioFileChoice->SetSelection(1);
    click(frame->addRuleButton);
    ASSERT_EQ(gAudio->rules.size(), 3u);
    // The rule with priority 40, added second, is expected first in the list, and the first rule
    // added is expected on row 1, as the click below relies on.
    EXPECT_EQ(gAudio->rules[0].address, 0x3C);
    EXPECT_EQ(frame->ruleList->GetItemText(0, 4), "A50==$1;A60!=W");

    // A click on the second row selects its rule and shows it.
    wxRect row;
    ASSERT_TRUE(frame->ruleList->GetItemRect(1, row));
    click(frame->ruleList, row.GetPosition() + wxPoint(20, row.height / 2));
    EXPECT_EQ(frame->selectedRule, 1);
    EXPECT_EQ(frame->ramAddressText->GetValue(), "7f0");
    EXPECT_EQ(frame->valueText->GetValue(), "12");

    // A comma in the conditions: the rule stays, the reason shows beside the buttons,
    // wholly inside the page, on no other control.
    type(frame->conditionsText, "A50==$1,A60==$2");
    // The comma is refused, so the rule count stays 3 and row 1 keeps its empty conditions.
    click(frame->modifyRuleButton);
    EXPECT_EQ(gAudio->rules.size(), 3u);
    EXPECT_EQ(gAudio->rules[1].conditionText, "");
    // With no ROM loaded there is no pack folder, so saving fails with the longest message the row
    // can show.
    gCartridge->loadRom("");
    click(frame->saveAudioPackButton);  // no pack folder: the longest reason
    settle(frame->audioPackPage);
    const wxStaticText* message = frame->ruleMessageLabel;
    EXPECT_NE(message->GetLabel().Find("could not be saved"), wxNOT_FOUND);
    const wxRect area = message->GetRect();
    EXPECT_TRUE(wxRect(frame->audioPackPage->GetClientSize()).Contains(area));
    EXPECT_GE(area.width, message->GetBestSize().x);
    for (wxWindow* other : frame->audioPackPage->GetChildren()) {
        if (other != message) {
            EXPECT_FALSE(area.Intersects(other->GetRect())) << other->GetName();
        }
    }

    const std::string shots = MIRVO_BINARY_DIR "/screenshots";
    std::filesystem::create_directories(shots);
    processEvents(10);
    EXPECT_TRUE(saveScreenshot(frame, shots + "/audioPackPage.png"));
}

}  // namespace
