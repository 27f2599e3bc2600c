// The General, Input, Video and Audio pages: they keep no settings of their own but
// write straight into input, video and audio, also while a game runs.
#include <SDL.h>

#include "audio/audio.h"
#include "base/settingsLimits.h"
#include "core/cartridge.h"
#include "core/coreLinks.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "core/input.h"
#include "gui/choiceSizing.h"
#include "gui/fieldText.h"
#include "gui/gameMessages.h"
#include "gui/fraMirvoImp.h"
#include "video/video.h"

static_assert(fraMirvoImp::scancodeCount == SDL_NUM_SCANCODES && maxScancode == SDL_NUM_SCANCODES - 1,
              "a key choice item for every scancode the settings file takes");

namespace {

enum padButton { buttonA, buttonB, buttonSelect, buttonStart, buttonUp, buttonDown, buttonLeft, buttonRight };
constexpr int pad1 = 0;
constexpr int pad2 = input::padButtons;
constexpr int hotKey(input::hotKey key) { return input::firstHotKey + key; }

struct keyChoiceRow {
    wxChoice* fraMirvo::*choice;
    int binding;
};

// In member order, the order in which the window fills and shows them.
constexpr keyChoiceRow keyChoiceRows[] = {
    {&fraMirvo::pad1UpChoice, pad1 + buttonUp},
    {&fraMirvo::pad1DownChoice, pad1 + buttonDown},
    {&fraMirvo::pad1LeftChoice, pad1 + buttonLeft},
    {&fraMirvo::pad1RightChoice, pad1 + buttonRight},
    {&fraMirvo::pad1AChoice, pad1 + buttonA},
    {&fraMirvo::pad1BChoice, pad1 + buttonB},
    {&fraMirvo::pad1SelectChoice, pad1 + buttonSelect},
    {&fraMirvo::pad1StartChoice, pad1 + buttonStart},
    {&fraMirvo::pad2UpChoice, pad2 + buttonUp},
    {&fraMirvo::pad2DownChoice, pad2 + buttonDown},
    {&fraMirvo::pad2LeftChoice, pad2 + buttonLeft},
    {&fraMirvo::pad2RightChoice, pad2 + buttonRight},
    {&fraMirvo::pad2AChoice, pad2 + buttonA},
    {&fraMirvo::pad2BChoice, pad2 + buttonB},
    {&fraMirvo::pad2SelectChoice, pad2 + buttonSelect},
    {&fraMirvo::pad2StartChoice, pad2 + buttonStart},
    {&fraMirvo::endGameKeyChoice, hotKey(input::endGame)},
    {&fraMirvo::saveStateKeyChoice, hotKey(input::saveState)},
    {&fraMirvo::loadStateKeyChoice, hotKey(input::loadState)},
    {&fraMirvo::screenCaptureKeyChoice, hotKey(input::screenCapture)},
    {&fraMirvo::generateDataKeyChoice, hotKey(input::generateData)},
    {&fraMirvo::pauseKeyChoice, hotKey(input::pause)},
    {&fraMirvo::runFrameKeyChoice, hotKey(input::runOneFrame)},
    {&fraMirvo::contCaptureKeyChoice, hotKey(input::continuousCapture)},
};

constexpr int32_t customSizeMode = 3;

}  // namespace

// General page

void fraMirvoImp::onStartGame(wxCommandEvent& event) {
    // Pressed again during the game: the loop below ends after its current pass.
    if (gGameSession) {
        gGameSession->running = false;
        return;
    }
    // Starting reloads both packs from their files.
    if (!settlePackEdits()) return;
    // The start reloads the audio pack: the editor shows it from the game's first
    // service of the window, its old selection gone with the old lists.
    CallAfter([this] { dropSelectedRule(); });
    dismissGameMessage(*this);
    gCartridge->loadRom(pickedRomPath());
    playGame();
    tellGameOutcome(*this);
    if (closeAfterGame) Destroy();
}

// Input page

void fraMirvoImp::fillKeyChoices() {
    for (const keyChoiceRow& row : keyChoiceRows) fillKeyChoice(this->*row.choice);
}

// Scancodes without a name get no item, so an item's index is not its scancode: its
// client data is.
void fraMirvoImp::fillKeyChoice(wxChoice* choice) {
    wxArrayString names;
    std::vector<void*> values;
    for (int s = 0; s < scancodeCount; ++s) {
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(s));
        if (!*name) continue;
        names.Add(fromBytes(name));
        values.push_back(&scancodeValues[s]);
    }
    measureShownItemOnly(choice);
    choice->Append(names, values.data());
}

void fraMirvoImp::selectKeyChoice(wxChoice* choice, int32_t scancode) {
    const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    choice->SetSelection(*name ? choice->FindString(fromBytes(name), false) : wxNOT_FOUND);
}

void fraMirvoImp::showInputSettings() {
    for (const keyChoiceRow& row : keyChoiceRows)
        selectKeyChoice(this->*row.choice, gInput->bindings[row.binding].scancode);
}

int fraMirvoImp::bindingOf(const wxChoice* choice) const {
    for (const keyChoiceRow& row : keyChoiceRows)
        if (this->*row.choice == choice) return row.binding;
    return -1;
}

void fraMirvoImp::bindChosenKey(wxChoice* choice) {
    const int item = choice->GetSelection();
    const int binding = bindingOf(choice);
    if (item == wxNOT_FOUND || binding < 0) return;
    gInput->bindings[binding].scancode = *static_cast<const int32_t*>(choice->GetClientData(item));
}

void fraMirvoImp::onPad1Up(wxCommandEvent& event) { bindChosenKey(pad1UpChoice); }
void fraMirvoImp::onPad1Down(wxCommandEvent& event) { bindChosenKey(pad1DownChoice); }
void fraMirvoImp::onPad1Left(wxCommandEvent& event) { bindChosenKey(pad1LeftChoice); }
void fraMirvoImp::onPad1Right(wxCommandEvent& event) { bindChosenKey(pad1RightChoice); }
void fraMirvoImp::onPad1A(wxCommandEvent& event) { bindChosenKey(pad1AChoice); }
void fraMirvoImp::onPad1B(wxCommandEvent& event) { bindChosenKey(pad1BChoice); }
void fraMirvoImp::onPad1Select(wxCommandEvent& event) { bindChosenKey(pad1SelectChoice); }
void fraMirvoImp::onPad1Start(wxCommandEvent& event) { bindChosenKey(pad1StartChoice); }
void fraMirvoImp::onPad2Up(wxCommandEvent& event) { bindChosenKey(pad2UpChoice); }
void fraMirvoImp::onPad2Down(wxCommandEvent& event) { bindChosenKey(pad2DownChoice); }
void fraMirvoImp::onPad2Left(wxCommandEvent& event) { bindChosenKey(pad2LeftChoice); }
void fraMirvoImp::onPad2Right(wxCommandEvent& event) { bindChosenKey(pad2RightChoice); }
void fraMirvoImp::onPad2A(wxCommandEvent& event) { bindChosenKey(pad2AChoice); }
void fraMirvoImp::onPad2B(wxCommandEvent& event) { bindChosenKey(pad2BChoice); }
void fraMirvoImp::onPad2Select(wxCommandEvent& event) { bindChosenKey(pad2SelectChoice); }
void fraMirvoImp::onPad2Start(wxCommandEvent& event) { bindChosenKey(pad2StartChoice); }
void fraMirvoImp::onHotKeyEndGame(wxCommandEvent& event) { bindChosenKey(endGameKeyChoice); }
void fraMirvoImp::onHotKeySaveState(wxCommandEvent& event) { bindChosenKey(saveStateKeyChoice); }
void fraMirvoImp::onHotKeyLoadState(wxCommandEvent& event) { bindChosenKey(loadStateKeyChoice); }
void fraMirvoImp::onHotKeyScreenCapture(wxCommandEvent& event) { bindChosenKey(screenCaptureKeyChoice); }
void fraMirvoImp::onHotKeyGenerateData(wxCommandEvent& event) { bindChosenKey(generateDataKeyChoice); }
void fraMirvoImp::onHotKeyPause(wxCommandEvent& event) { bindChosenKey(pauseKeyChoice); }
void fraMirvoImp::onHotKeyRunFrame(wxCommandEvent& event) { bindChosenKey(runFrameKeyChoice); }
void fraMirvoImp::onHotKeyContCapture(wxCommandEvent& event) { bindChosenKey(contCaptureKeyChoice); }

// Video page

void fraMirvoImp::showVideoSettings() {
    const video& v = *gVideo;
    wxRadioButton* const sizeRadios[] = {size1xRadio, size2xRadio, size4xRadio};
    if (v.screenSizeMode >= 0 && v.screenSizeMode < customSizeMode) {
        sizeRadios[v.screenSizeMode]->SetValue(true);
    } else {
        sizeCustomRadio->SetValue(true);
        customWidthText->ChangeValue(fieldNumberText(v.customWidth));
        customHeightText->ChangeValue(fieldNumberText(v.customHeight));
    }
    useGraphicsPackCheck->SetValue(v.usePack);
    // The settings file takes any byte here; the radio box has three items.
    if (v.recordMode < recordModeRadioBox->GetCount()) recordModeRadioBox->SetSelection(v.recordMode);
    ignoreEdgeTilesCheck->SetValue(v.ignoreEdgeTiles);
    chrRamNoMatchCheck->SetValue(!v.chrRamMatch);
    captureRateSpin->SetValue(v.captureRate);
}

// A text without a number, or out of the settings file's range, stores nothing.
void fraMirvoImp::copyCustomSize(const wxTextCtrl* field, int32_t& size) {
    if (gVideo->screenSizeMode == customSizeMode)
        readFieldNumber(field->GetValue(), minCustomSize, maxCustomSize, size);
}

void fraMirvoImp::onSize1x(wxCommandEvent& event) {
    if (size1xRadio->GetValue()) gVideo->screenSizeMode = 0;
}

void fraMirvoImp::onSize2x(wxCommandEvent& event) {
    if (size2xRadio->GetValue()) gVideo->screenSizeMode = 1;
}

void fraMirvoImp::onSize4x(wxCommandEvent& event) {
    if (size4xRadio->GetValue()) gVideo->screenSizeMode = 2;
}

void fraMirvoImp::onSizeCustom(wxCommandEvent& event) {
    if (!sizeCustomRadio->GetValue()) return;
    gVideo->screenSizeMode = customSizeMode;
    copyCustomSize(customWidthText, gVideo->customWidth);
    copyCustomSize(customHeightText, gVideo->customHeight);
}

void fraMirvoImp::onCustomWidth(wxCommandEvent& event) { copyCustomSize(customWidthText, gVideo->customWidth); }

void fraMirvoImp::onCustomHeight(wxCommandEvent& event) { copyCustomSize(customHeightText, gVideo->customHeight); }

void fraMirvoImp::onCaptureRate(wxSpinEvent& event) {
    const int rate = captureRateSpin->GetValue();
    if (rate >= minCaptureRate && rate <= maxCaptureRate) gVideo->captureRate = rate;
}

void fraMirvoImp::onUseGraphicsPack(wxCommandEvent& event) { gVideo->usePack = useGraphicsPackCheck->GetValue(); }

void fraMirvoImp::onRecordMode(wxCommandEvent& event) {
    gVideo->recordMode = static_cast<uint8_t>(recordModeRadioBox->GetSelection());
}

void fraMirvoImp::onIgnoreEdgeTiles(wxCommandEvent& event) {
    gVideo->ignoreEdgeTiles = ignoreEdgeTilesCheck->GetValue();
}

// The mappers read the core's copy, so a change applies during a game too.
void fraMirvoImp::onChrRamNoMatch(wxCommandEvent& event) {
    gVideo->chrRamMatch = !chrRamNoMatchCheck->GetValue();
    gLinks.chrRamMatch = gVideo->chrRamMatch;
}

// Audio page

void fraMirvoImp::onUseAudioPack(wxCommandEvent& event) { gAudio->usePack = useAudioPackCheck->GetValue(); }
