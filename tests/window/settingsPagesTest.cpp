/*
 * Tests the main window's settings pages by sending events to controls rather than by real input,
 * with the window and the tests sharing the globals gVideo, gAudio, gInput, gConfig and gLinks.
 * The field text helpers are checked for UTF-8 in the C locale and for the 1 to 4096 number
 * limits. The constructor's list columns, rows and ROM path are checked next. The key choices must
 * list exactly the named SDL scancodes and write the chosen one into the right binding. The video
 * page's radios, fields and checks must write the settings, and showVideoSettings must show them
 * without storing anything.
 */
#include <SDL.h>

#include <clocale>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/config.h"
#include "audio/audio.h"
#include "base/platform.h"
#include "core/coreLinks.h"
#include "core/input.h"
#include "gui/fieldText.h"
#include "tests/window/mainWindow.h"
#include "video/video.h"

namespace {

// Runs a piece of code in the plain "C" locale, where the toolkit's own multibyte
// conversion knows no byte above 127.
class inCLocale {
public:
    // The current locale's name is copied into a string before switching, because the pointer
    // setlocale returns may be overwritten by the next call; the destructor restores it even when
    // a fatal assertion leaves the scope early.
    inCLocale() : saved(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "C"); }
    ~inCLocale() { std::setlocale(LC_ALL, saved.c_str()); }

private:
    std::string saved;
};

// Holds Japanese and accented characters, so its UTF-8 has bytes above 127.
const std::string nonAsciiPath = "/tmp/ゲーム/Zelda é.nes";

// Every scancode below SDL_NUM_SCANCODES whose name is not empty, in ascending order: the list
// each key choice must hold item by item.
std::vector<int32_t> namedScancodes() {
    std::vector<int32_t> named;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        if (*SDL_GetScancodeName(static_cast<SDL_Scancode>(s))) named.push_back(s);
    return named;
}

// Each key choice item's client data points to its int32_t scancode.
int32_t itemScancode(wxChoice* choice, int item) { return *static_cast<int32_t*>(choice->GetClientData(item)); }

// Linear search by scancode; wxNOT_FOUND when no item holds it.
int itemOf(wxChoice* choice, int32_t scancode) {
    for (unsigned item = 0; item < choice->GetCount(); ++item)
        if (itemScancode(choice, static_cast<int>(item)) == scancode) return static_cast<int>(item);
    return wxNOT_FOUND;
}

TEST(fieldText, bytesAreUtf8InAnyLocaleAndNumbersKeepTheSettingsLimits) {
    {
        inCLocale c;
        // In the C locale the round trip must still give back the same bytes.
        EXPECT_EQ(toBytes(fromBytes(nonAsciiPath)), nonAsciiPath);
        EXPECT_EQ(fromBytes("\xc3\xa9"), wxString(L"\u00e9"));
    }
    struct numberCase {
        const char* text;
        bool taken;
        int32_t value;
    };
    // readFieldNumber with limits 1 and 4096: leading space, a plus sign and trailing text are
    // accepted (" 640px" gives 640), while a leading letter, 0, 4097, a minus sign or a value past
    // 32 bits are refused.
    const numberCase cases[] = {
        {"256", true, 256},  {" 640px", true, 640}, {"+7", true, 7},   {"4096", true, 4096}, {"1", true, 1},
        {"", false, 0},      {"abc", false, 0},     {"0", false, 0},   {"4097", false, 0},   {"-5", false, 0},
        {"99999999999", false, 0}, {"x12", false, 0},
    };
    for (const numberCase& c : cases) {
        // 99 marks a refused text: the value must be left untouched.
        int32_t value = 99;
        EXPECT_EQ(readFieldNumber(c.text, 1, 4096, value), c.taken) << c.text;
        EXPECT_EQ(value, c.taken ? c.value : 99) << c.text;
    }
    EXPECT_EQ(fieldNumberText(256), "256");
    // Large values come out in exponent form.
    EXPECT_EQ(fieldNumberText(1000000), "1e+06");
    EXPECT_EQ(absolutePath(""), "");
    EXPECT_EQ(absolutePath("/a/b.nes"), "/a/b.nes");
    // A relative path is joined to the current directory; an empty or absolute one is returned as
    // given.
    EXPECT_EQ(absolutePath("roms/b.nes"), (std::filesystem::current_path() / "roms/b.nes").string());
}

TEST_F(mainWindowTest, theConstructorPreparesTheListsAndShowsTheLastRom) {
    EXPECT_EQ(frame->GetTitle(), "mirvo") << "task lists name the window by its title";
    const wxString ruleHeadings[] = {"Priority",  "RAM Address", "Check Value", "Replace Value",
                                     "Additional Conditions", "Play Type", "Audio File", "Goto Next"};
    ASSERT_EQ(frame->ruleList->GetColumnCount(), 8);
    // Each column shows its heading whole, and together they fill the list's width.
    showPage(frame->audioPackPage);
    int total = 0;
    // For each of the 8 columns: heading text, left alignment, and a width at least what the
    // heading needs on the page.
    for (int c = 0; c < 8; ++c) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
        frame->ruleList->GetColumn(c, column);
        EXPECT_EQ(column.GetText(), ruleHeadings[c]);
        EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_LEFT);
        EXPECT_GE(frame->ruleList->GetColumnWidth(c), neededColumnWidth(frame->audioPackPage, ruleHeadings[c]))
            << ruleHeadings[c];
        total += frame->ruleList->GetColumnWidth(c);
    }
    // The widths add up exactly to the list's client width, with nothing left over or cut.
    EXPECT_EQ(total, frame->ruleList->GetClientSize().x);
    EXPECT_EQ(frame->ruleList->GetItemCount(), 0);

    ASSERT_EQ(frame->ramList->GetColumnCount(), 17);
    for (int c = 0; c < 17; ++c) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        frame->ramList->GetColumn(c, column);
        // Column 0 has an empty heading; columns 1 to 16 are headed by the hex digits 0 to f.
        EXPECT_EQ(column.GetText(), c == 0 ? wxString() : wxString::Format("%x", c - 1));
    }
    // Every marked byte shows whole, the value before it too: "ff(ff)" and the like.
    std::vector<wxString> marked;
    // "00(00)" through "ff(ff)"; neededColumnWidth takes the widest, and every data column must be
    // at least that wide.
    for (int digit = 0; digit < 16; ++digit) marked.push_back(wxString::Format("%x%x(%x%x)", digit, digit, digit, digit));
    const int markedWidth = neededColumnWidth(frame->ramViewerPage, wxString(), marked);
    for (int c = 1; c < 17; ++c) EXPECT_GE(frame->ramList->GetColumnWidth(c), markedWidth) << c;
    // 128 rows of 16 bytes cover 2048 bytes; row labels are unpadded hex, so row 0x2a shows "2a".
    ASSERT_EQ(frame->ramList->GetItemCount(), 128);
    EXPECT_EQ(frame->ramList->GetItemText(0), "0");
    EXPECT_EQ(frame->ramList->GetItemText(0x2a), "2a");
    EXPECT_EQ(frame->ramList->GetItemText(127), "7f");
    EXPECT_EQ(frame->ramList->GetItemText(5, 3), "") << "cells stay empty until the viewer refreshes";

    // The editor pages' lists are the later pages' to fill.
    EXPECT_EQ(frame->screenShotChoice->GetCount(), 0u);
    EXPECT_EQ(frame->tileList->GetCount(), 0u);
    EXPECT_EQ(frame->imageChoice->GetCount(), 0u);
    EXPECT_EQ(frame->audioFileChoice->GetCount(), 0u);
    EXPECT_EQ(frame->selectedRule, -1);
    EXPECT_TRUE(frame->tileListItems.empty());
    EXPECT_FALSE(frame->graphicsPackModified || frame->audioPackModified);

    // The first start's ROM path is the program folder.
    EXPECT_EQ(toBytes(frame->romFilePicker->GetPath()), folder.path + "/");
    EXPECT_TRUE(frame->useAudioPackCheck->GetValue()) << "audio's default";

    // A non-ASCII last ROM, read in a locale that cannot spell it, and the path taken back.
    closeWindow();
    gConfig->gamePath = nonAsciiPath;
    gAudio->usePack = false;
    {
        inCLocale c;
        // Opened inside the C locale: the picker must still show the path and pickedRomPath must
        // return the same bytes.
        openWindow();
        EXPECT_EQ(frame->romFilePicker->GetPath(), fromBytes(nonAsciiPath));
        EXPECT_EQ(frame->pickedRomPath(), nonAsciiPath);
    }
    EXPECT_FALSE(frame->useAudioPackCheck->GetValue());
    // A relative path in the picker comes back joined to the current directory.
    frame->romFilePicker->SetPath("roms/game.nes");
    EXPECT_EQ(frame->pickedRomPath(), (std::filesystem::current_path() / "roms/game.nes").string());
}

// A choice paired with its index into gInput->bindings.
struct keyChoiceCase {
    wxChoice* choice;
    int binding;
};

// The Input page's choices and the bindings they edit: pad buttons are bound A, B,
// Select, Start, Up, Down, Left, Right, pad 2 from 8, the hot keys from 16.
std::vector<keyChoiceCase> keyChoiceCases(fraMirvoImp& f) {
    return {
        {f.pad1UpChoice, 4},       {f.pad1DownChoice, 5},        {f.pad1LeftChoice, 6},
        {f.pad1RightChoice, 7},    {f.pad1AChoice, 0},           {f.pad1BChoice, 1},
        {f.pad1SelectChoice, 2},   {f.pad1StartChoice, 3},       {f.pad2UpChoice, 12},
        {f.pad2DownChoice, 13},    {f.pad2LeftChoice, 14},       {f.pad2RightChoice, 15},
        {f.pad2AChoice, 8},        {f.pad2BChoice, 9},           {f.pad2SelectChoice, 10},
        {f.pad2StartChoice, 11},   {f.screenCaptureKeyChoice, 16}, {f.endGameKeyChoice, 17},
        {f.saveStateKeyChoice, 18}, {f.loadStateKeyChoice, 19},  {f.pauseKeyChoice, 20},
        {f.runFrameKeyChoice, 21}, {f.generateDataKeyChoice, 22}, {f.contCaptureKeyChoice, 23},
    };
}

TEST_F(mainWindowTest, keyChoicesListNamedScancodesAndBindTheChosenOne) {
    const std::vector<int32_t> named = namedScancodes();
    // Between 100 and 512 named scancodes, so some scancodes below SDL_NUM_SCANCODES have no name
    // and item indexes cannot all equal scancodes.
    ASSERT_GT(named.size(), 100u);
    ASSERT_LT(named.size(), 512u) << "some scancodes have no name, so indexes and scancodes differ";
    const std::vector<keyChoiceCase> cases = keyChoiceCases(*frame);
    for (size_t row = 0; row < cases.size(); ++row) {
        const keyChoiceCase& c = cases[row];
        SCOPED_TRACE("binding " + std::to_string(c.binding));
        // Item count, client data and text must match the named list in order.
        ASSERT_EQ(c.choice->GetCount(), named.size());
        for (size_t item = 0; item < named.size(); ++item) {
            EXPECT_EQ(itemScancode(c.choice, static_cast<int>(item)), named[item]);
            EXPECT_EQ(c.choice->GetString(static_cast<unsigned>(item)),
                      SDL_GetScancodeName(static_cast<SDL_Scancode>(named[item])));
        }
        // The constructor showed the default binding; pad 2 has none.
        const int32_t bound = gInput->bindings[c.binding].scancode;
        // Scancode 0 is unbound and shows no selection.
        if (bound == 0) EXPECT_EQ(c.choice->GetSelection(), wxNOT_FOUND);
        else EXPECT_EQ(itemScancode(c.choice, c.choice->GetSelection()), bound);

        // Far from the start of the list, where index and scancode part ways.
        const int32_t scancode = named[named.size() / 2 + row];
        const int item = itemOf(c.choice, scancode);
        // Confirms the item index differs from the scancode here, so storing the index instead of
        // the scancode would fail the check below.
        ASSERT_NE(item, scancode);
        // Every binding is copied first so the loop can check that only the chosen one changed.
        keyBinding before[input::bindingCount];
        std::copy(std::begin(gInput->bindings), std::end(gInput->bindings), before);
        c.choice->SetSelection(item);
        send(c.choice, wxEVT_CHOICE);
        for (int b = 0; b < input::bindingCount; ++b)
            EXPECT_EQ(gInput->bindings[b].scancode, b == c.binding ? scancode : before[b].scancode) << b;
    }

    // Back from the bindings: every choice selects its binding's scancode.
    for (size_t row = 0; row < cases.size(); ++row) {
        // Each row gets a distinct scancode (named[0], named[3], ... named[69]) and its selection
        // is cleared, so showInputSettings must set every choice.
        gInput->bindings[cases[row].binding].scancode = named[row * 3];
        cases[row].choice->SetSelection(wxNOT_FOUND);
    }
    frame->showInputSettings();
    for (size_t row = 0; row < cases.size(); ++row)
        EXPECT_EQ(itemScancode(cases[row].choice, cases[row].choice->GetSelection()), named[row * 3]) << row;

    // The name is matched ignoring case; an unnamed scancode selects nothing.
    wxChoice* choice = frame->pad1UpChoice;
    const int returnItem = itemOf(choice, SDL_SCANCODE_RETURN);
    // The item's text is changed to upper case; selectKeyChoice must still find it.
    choice->SetString(returnItem, "RETURN");
    frame->selectKeyChoice(choice, SDL_SCANCODE_RETURN);
    EXPECT_EQ(choice->GetSelection(), returnItem);
    // Both are asserted to have empty names first; each must leave the choice with no selection.
    for (int32_t unnamed : {0, SDL_NUM_SCANCODES - 1}) {
        ASSERT_STREQ(SDL_GetScancodeName(static_cast<SDL_Scancode>(unnamed)), "");
        frame->selectKeyChoice(choice, unnamed);
        EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND) << unnamed;
    }
    // Choosing nothing binds nothing.
    gInput->bindings[4].scancode = 77;
    send(choice, wxEVT_CHOICE);
    EXPECT_EQ(gInput->bindings[4].scancode, 77);
}

// GTK measures only the item a key choice shows, yet every choice is as wide as its
// widest key name, whichever item it shows.
TEST_F(mainWindowTest, keyChoicesAreWideEnoughForEveryKeyName) {
    // Measures every key name in one choice to find the widest and narrowest; narrowest starts at
    // 0 so the first item seeds it.
    wxChoice* choice = frame->pad1UpChoice;
    int widest = 0, widestItem = 0, narrowest = 0, narrowestItem = 0;
    for (unsigned item = 0; item < choice->GetCount(); ++item) {
        const int width = choice->GetTextExtent(choice->GetString(item)).x;
        if (width > widest) widest = width, widestItem = static_cast<int>(item);
        if (narrowest == 0 || width < narrowest) narrowest = width, narrowestItem = static_cast<int>(item);
    }
    // The widest name must be over twice the narrowest, so a choice sized to its shown item would
    // visibly differ.
    ASSERT_GT(widest, 2 * narrowest) << choice->GetString(widestItem);
    frame->notebook->SetSelection(frame->notebook->FindPage(frame->inputPage));
    // Narrowest, widest, then narrowest again, so a choice that grew for the widest and later
    // shrank would fail.
    for (int item : {narrowestItem, widestItem, narrowestItem}) {
        for (const keyChoiceCase& c : keyChoiceCases(*frame)) c.choice->SetSelection(item);
        settle(frame);
        for (const keyChoiceCase& c : keyChoiceCases(*frame)) {
            EXPECT_GT(c.choice->GetSize().x, widest) << c.binding << " showing " << c.choice->GetString(item);
            // Every key choice must also be the same size as pad 1 Up's.
            EXPECT_EQ(c.choice->GetSize(), choice->GetSize()) << c.binding;
        }
    }
}

class videoPageTest : public mainWindowTest {
public:
    // check and tick set the value and then send the event a click would send; type only sets the
    // text, relying on wxTextCtrl::SetValue sending its own text event.
    void check(wxRadioButton* radio) {
        radio->SetValue(true);
        send(radio, wxEVT_RADIOBUTTON);
    }
    void tick(wxCheckBox* box, bool checked) {
        box->SetValue(checked);
        send(box, wxEVT_CHECKBOX);
    }
    void type(wxTextCtrl* field, const char* text) { field->SetValue(text); }
};

// A step's action and the mode, width and height gVideo must hold after it.
struct sizeStep {
    const char* what;
    std::function<void(videoPageTest&, fraMirvoImp&)> act;
    int32_t mode, width, height;
};

// A radio sets its mode only when checked; "Custom" copies both fields, and later
// edits only while it stays checked.
TEST_F(videoPageTest, theSizeRadiosAndFieldsFollowTheTable) {
    // The default is mode 1 (2x) with 256x240 custom values, as the first rows of the table show.
    ASSERT_EQ(gVideo->screenSizeMode, 1);
    const auto width = [](const char* text) {
        return [text](videoPageTest& t, fraMirvoImp& f) { t.type(f.customWidthText, text); };
    };
    const auto height = [](const char* text) {
        return [text](videoPageTest& t, fraMirvoImp& f) { t.type(f.customHeightText, text); };
    };
    // Takes a pointer to a radio member of fraMirvo and checks that radio on the test's frame.
    const auto check = [](wxRadioButton* fraMirvo::*radio) {
        return [radio](videoPageTest& t, fraMirvoImp& f) { t.check(f.*radio); };
    };
    // Traced: fields typed while 2x leave 256x240; checking Custom copies 300x200 and sets mode 3;
    // refused texts keep 640; "4096" is taken; 4x, 1x and 2x set modes 2, 0 and 1 but keep the
    // values; "800" typed while 4x is not stored until Custom is checked again.
    const sizeStep steps[] = {
        {"width typed while 2x", width("300"), 1, 256, 240},
        {"height typed while 2x", height("200"), 1, 256, 240},
        {"4x's event while unchecked",
         [](videoPageTest& t, fraMirvoImp& f) { t.send(f.size4xRadio, wxEVT_RADIOBUTTON); }, 1, 256, 240},
        {"Custom copies both fields", check(&fraMirvo::sizeCustomRadio), 3, 300, 200},
        {"width edited", width(" 640px"), 3, 640, 200},
        {"empty width", width(""), 3, 640, 200},
        {"width without a number", width("wide"), 3, 640, 200},
        {"width 0", width("0"), 3, 640, 200},
        {"width above the limit", width("4097"), 3, 640, 200},
        {"negative width", width("-640"), 3, 640, 200},
        {"width past 32 bits", width("99999999999"), 3, 640, 200},
        {"width at the limit", width("4096"), 3, 4096, 200},
        {"height edited", height("480"), 3, 4096, 480},
        {"bad height", height("tall"), 3, 4096, 480},
        {"4x checked", check(&fraMirvo::size4xRadio), 2, 4096, 480},
        {"width typed while 4x", width("800"), 2, 4096, 480},
        {"1x checked", check(&fraMirvo::size1xRadio), 0, 4096, 480},
        {"2x checked", check(&fraMirvo::size2xRadio), 1, 4096, 480},
        {"Custom again copies the fields as they are", check(&fraMirvo::sizeCustomRadio), 3, 800, 480},
    };
    for (const sizeStep& step : steps) {
        step.act(*this, *frame);
        EXPECT_EQ(gVideo->screenSizeMode, step.mode) << step.what;
        EXPECT_EQ(gVideo->customWidth, step.width) << step.what;
        EXPECT_EQ(gVideo->customHeight, step.height) << step.what;
    }
}

TEST_F(videoPageTest, theOtherControlsWriteVideoAudioAndTheCoresCopy) {
    tick(frame->useGraphicsPackCheck, false);
    EXPECT_FALSE(gVideo->usePack);
    tick(frame->useGraphicsPackCheck, true);
    EXPECT_TRUE(gVideo->usePack);
    tick(frame->ignoreEdgeTilesCheck, false);
    EXPECT_FALSE(gVideo->ignoreEdgeTiles);
    tick(frame->ignoreEdgeTilesCheck, true);
    EXPECT_TRUE(gVideo->ignoreEdgeTiles);
    // Checked means matching off, in video and in the copy the mappers read.
    tick(frame->chrRamNoMatchCheck, true);
    EXPECT_FALSE(gVideo->chrRamMatch);
    EXPECT_FALSE(gLinks.chrRamMatch);
    tick(frame->chrRamNoMatchCheck, false);
    EXPECT_TRUE(gVideo->chrRamMatch);
    EXPECT_TRUE(gLinks.chrRamMatch);
    tick(frame->useAudioPackCheck, false);
    EXPECT_FALSE(gAudio->usePack);
    tick(frame->useAudioPackCheck, true);
    EXPECT_TRUE(gAudio->usePack);

    // Ends on 0, and each mode differs from the one before, so every step must write it.
    for (int mode : {1, 2, 0}) {
        frame->recordModeRadioBox->SetSelection(mode);
        send(frame->recordModeRadioBox, wxEVT_RADIOBOX);
        EXPECT_EQ(gVideo->recordMode, mode);
    }
    // The spin control's event is sent as a wxSpinEvent for its handler.
    frame->captureRateSpin->SetValue(12);
    send<wxSpinEvent>(frame->captureRateSpin, wxEVT_SPINCTRL);
    EXPECT_EQ(gVideo->captureRate, 12);
}

// Settings to put into video and checks of what the page then shows.
struct shownCase {
    const char* what;
    std::function<void(video&)> settings;
    std::function<void(fraMirvoImp&)> check;
};

TEST_F(videoPageTest, theVideoPageShowsTheSettings) {
    // As constructed with the defaults: 2x, and the custom fields keep their empty text.
    EXPECT_TRUE(frame->size2xRadio->GetValue());
    EXPECT_FALSE(frame->size4xRadio->GetValue());
    EXPECT_EQ(frame->customWidthText->GetValue(), "");
    EXPECT_EQ(frame->customHeightText->GetValue(), "");
    EXPECT_TRUE(frame->chrRamNoMatchCheck->GetValue()) << "matching is off by default";

    const shownCase cases[] = {
        {"custom 256 x 240",
         [](video& v) {
             v.screenSizeMode = 3;
             v.customWidth = 256;
             v.customHeight = 240;
         },
         [](fraMirvoImp& f) {
             EXPECT_TRUE(f.sizeCustomRadio->GetValue());
             EXPECT_EQ(f.customWidthText->GetValue(), "256");
             EXPECT_EQ(f.customHeightText->GetValue(), "240");
         }},
        {"1x", [](video& v) { v.screenSizeMode = 0; }, [](fraMirvoImp& f) { EXPECT_TRUE(f.size1xRadio->GetValue()); }},
        {"4x", [](video& v) { v.screenSizeMode = 2; }, [](fraMirvoImp& f) { EXPECT_TRUE(f.size4xRadio->GetValue()); }},
        {"flags and rate",
         [](video& v) {
             v.usePack = false;
             v.ignoreEdgeTiles = false;
             v.chrRamMatch = true;
             v.captureRate = 9;
             v.recordMode = 2;
         },
         [](fraMirvoImp& f) {
             EXPECT_FALSE(f.useGraphicsPackCheck->GetValue());
             EXPECT_FALSE(f.ignoreEdgeTilesCheck->GetValue());
             EXPECT_FALSE(f.chrRamNoMatchCheck->GetValue());
             EXPECT_EQ(f.captureRateSpin->GetValue(), 9);
             EXPECT_EQ(f.recordModeRadioBox->GetSelection(), 2);
         }},
        {"flags the other way",
         [](video& v) {
             v.usePack = true;
             v.ignoreEdgeTiles = true;
             v.chrRamMatch = false;
         },
         [](fraMirvoImp& f) {
             EXPECT_TRUE(f.useGraphicsPackCheck->GetValue());
             EXPECT_TRUE(f.ignoreEdgeTilesCheck->GetValue());
             EXPECT_TRUE(f.chrRamNoMatchCheck->GetValue());
         }},
        // Any byte from the settings file: no item to select, and no assertion.
        {"record mode 7", [](video& v) { v.recordMode = 7; },
         [](fraMirvoImp& f) { EXPECT_EQ(f.recordModeRadioBox->GetSelection(), 2) << "left as it was"; }},
    };
    for (const shownCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.settings(*gVideo);
        // Captured before showing so the checks below catch showVideoSettings writing into the
        // settings.
        const int32_t mode = gVideo->screenSizeMode, width = gVideo->customWidth;
        const uint8_t recordMode = gVideo->recordMode;
        frame->showVideoSettings();
        c.check(*frame);
        EXPECT_EQ(gVideo->screenSizeMode, mode) << "showing stores nothing";
        EXPECT_EQ(gVideo->customWidth, width);
        EXPECT_EQ(gVideo->recordMode, recordMode);
    }
}

}  // namespace
