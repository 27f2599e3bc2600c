// The Audio Pack Editor page through its controls: typed fields, chosen items and the
// buttons' own events, checked in gAudio's lists, the rule list's cells and the files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "audio/audio.h"
#include "core/cartridge.h"
#include "gui/audioPackEdit.h"
#include "gui/fieldText.h"
#include "tests/window/mainWindow.h"

namespace fs = std::filesystem;

namespace {

struct ruleEntry {
    int priority;
    const char* address;
    const char* value = "";
    const char* replacement = "";
    const char* conditions = "";
    int playType = 0;
    int fileItem = wxNOT_FOUND;
    bool continueScan = false;
};

class audioPackPageTest : public mainWindowTest {
public:
    void SetUp() override {
        mainWindowTest::SetUp();
        writeFileBytes(romPath, drawingBatteryGame().bytes());
        frame->romFilePicker->SetPath(fromBytes(romPath));
        frame->notebook->SetSelection(frame->notebook->FindPage(frame->audioPackPage));
        gAudio->rules.clear();
        gAudio->audioFiles.clear();
    }
    void TearDown() override {
        gSessionLinks.video = nullptr;
        mainWindowTest::TearDown();
    }

    void press(wxButton* button) { send(button, wxEVT_BUTTON); }
    void enter(const ruleEntry& e) {
        frame->prioritySpin->SetValue(e.priority);
        frame->ramAddressText->SetValue(e.address);
        frame->valueText->SetValue(e.value);
        frame->replaceValueText->SetValue(e.replacement);
        frame->conditionsText->SetValue(e.conditions);
        frame->playTypeRadioBox->SetSelection(e.playType);
        frame->audioFileChoice->SetSelection(e.fileItem);
        frame->continueScanCheck->SetValue(e.continueScan);
    }
    void add(const ruleEntry& e) {
        enter(e);
        press(frame->addRuleButton);
    }
    // Selects one row as a click does; the list sends its selection event.
    void selectRow(long row) {
        for (long other = 0; other < frame->ruleList->GetItemCount(); ++other)
            frame->ruleList->SetItemState(other, 0, wxLIST_STATE_SELECTED);
        frame->ruleList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    void pick(const std::string& path) {
        frame->audioFilePicker->SetPath(fromBytes(path));
        wxFileDirPickerEvent event(wxEVT_FILEPICKER_CHANGED, frame->audioFilePicker, frame->audioFilePicker->GetId(),
                                   fromBytes(path));
        frame->audioFilePicker->GetEventHandler()->ProcessEvent(event);
    }
    std::string cell(long row, int column) const { return toBytes(frame->ruleList->GetItemText(row, column)); }
    std::vector<int> listedPriorities() const {
        std::vector<int> priorities;
        for (long row = 0; row < frame->ruleList->GetItemCount(); ++row) priorities.push_back(std::stoi(cell(row, 0)));
        return priorities;
    }
    std::vector<int> rulePriorities() const {
        std::vector<int> priorities;
        for (const audioRule& rule : gAudio->rules) priorities.push_back(rule.priority);
        return priorities;
    }
    std::vector<std::string> choiceItems() const {
        std::vector<std::string> items;
        for (unsigned i = 0; i < frame->audioFileChoice->GetCount(); ++i)
            items.push_back(toBytes(frame->audioFileChoice->GetString(i)));
        return items;
    }
    std::string message() const { return toBytes(frame->ruleMessageLabel->GetLabel()); }

    const std::string romPath = folder.file("game.nes");
    const std::string packFolder = folder.file("game");
};

// Answers the window's message boxes in turn (Cancel once the answers run out) and
// keeps each one's message and title.
class questionHook : public wxModalDialogHook {
public:
    std::vector<int> answers;
    std::vector<std::string> messages, titles;

protected:
    int Enter(wxDialog* dialog) override {
        const auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        messages.push_back(box ? toBytes(box->GetMessage()) : std::string());
        titles.push_back(toBytes(dialog->GetTitle()));
        if (answers.empty()) return wxID_CANCEL;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void Exit(wxDialog*) override {}
};

struct insertionCase {
    std::vector<int> before;
    int added;
    std::vector<int> after;
    int selected;
};

TEST_F(audioPackPageTest, rulesAreAddedByPriorityModifiedAndDeletedThroughTheControls) {
    press(frame->loadAudioPackButton);
    EXPECT_EQ(gCartridge->romPath, romPath);
    EXPECT_EQ(frame->ruleList->GetItemCount(), 0);
    EXPECT_EQ(choiceItems(), (std::vector<std::string>{"(No change)", "(Silence)"}));
    EXPECT_EQ(frame->audioFileChoice->GetSelection(), wxNOT_FOUND);

    const insertionCase cases[] = {
        {{}, 50, {50}, 0},
        {{50, 60}, 50, {50, 60, 70}, 0},
        {{10, 20, 20, 30}, 20, {10, 20, 30, 30, 40}, 1},
        {{10, 20}, 15, {10, 15, 20}, 1},
        {{250}, 250, {250, 255}, 0},
        {{}, 255, {255}, 0},
    };
    for (const insertionCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.before) + " + " + std::to_string(c.added));
        gAudio->rules.clear();
        for (int priority : c.before) {
            gAudio->rules.emplace_back();
            gAudio->rules.back().priority = static_cast<uint8_t>(priority);
        }
        frame->selectedRule = -1;
        frame->refreshRuleList();
        frame->audioPackModified = false;
        add({c.added, "7f0", "", "", "", 1, 1});
        EXPECT_EQ(rulePriorities(), c.after);
        EXPECT_EQ(listedPriorities(), c.after);
        EXPECT_EQ(frame->selectedRule, c.selected);
        EXPECT_EQ(gAudio->rules[c.selected].address, 0x7F0);
        EXPECT_TRUE(frame->audioPackModified);
        // The new rule is selected and shown in the controls.
        EXPECT_EQ(frame->ruleList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), c.selected);
        EXPECT_EQ(frame->prioritySpin->GetValue(), c.added % 256);
        EXPECT_EQ(frame->ramAddressText->GetValue(), "7f0");
        EXPECT_EQ(frame->audioFileChoice->GetSelection(), 1);
    }

    // The cells: an empty value checks none, the play types' short names, no file chosen.
    gAudio->rules.clear();
    gAudio->audioFiles = {"theme.ogg"};
    frame->refreshRuleList();
    add({30, "7F0", "", "ab", "A50 == $1", 2, 2, true});
    add({40, "7f1", "12", "", "", 1});
    EXPECT_EQ(gAudio->rules[0].fileIndex, 0);
    EXPECT_EQ(gAudio->rules[0].conditions.size(), 1u);
    EXPECT_EQ(gAudio->rules[1].fileIndex, -3);
    const std::vector<std::vector<std::string>> rows = {
        {"30", "7f0", "", "ab", "A50 == $1", "Once and return", "theme.ogg", "Y"},
        {"40", "7f1", "12", "", "", "Once and stop", "", "N"},
    };
    for (long row = 0; row < 2; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(cell(row, column), rows[row][column]) << row << "," << column;
    // Selecting a row shows its rule; no file chosen shows no item.
    selectRow(0);
    EXPECT_EQ(frame->selectedRule, 0);
    EXPECT_EQ(frame->replaceValueText->GetValue(), "ab");
    EXPECT_EQ(frame->valueText->GetValue(), "");
    EXPECT_EQ(frame->audioFileChoice->GetSelection(), 2);
    EXPECT_TRUE(frame->continueScanCheck->GetValue());
    selectRow(1);
    EXPECT_EQ(frame->selectedRule, 1);
    EXPECT_EQ(frame->valueText->GetValue(), "12");
    EXPECT_EQ(frame->audioFileChoice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(frame->playTypeRadioBox->GetSelection(), 1);

    // "Modify" with an entry that makes no rule keeps the rule and says why.
    const ruleEntry badEntries[] = {{40, "zz"}, {40, ""}, {40, "7f1", "", "", "A1==$1,A2==$2"}};
    for (const ruleEntry& bad : badEntries) {
        enter(bad);
        press(frame->modifyRuleButton);
        EXPECT_EQ(rulePriorities(), (std::vector<int>{30, 40})) << bad.address << bad.conditions;
        EXPECT_EQ(frame->ruleList->GetItemCount(), 2);
        EXPECT_EQ(gAudio->rules[1].address, 0x7F1);
        EXPECT_FALSE(message().empty());
    }
    EXPECT_NE(message().find("comma"), std::string::npos) << message();
    // "Add" with it adds nothing; a good "Modify" moves the rule by its new priority.
    press(frame->addRuleButton);
    EXPECT_EQ(gAudio->rules.size(), 2u);
    add({35, "7f2"});
    EXPECT_EQ(frame->selectedRule, 1);
    EXPECT_TRUE(message().empty()) << message();
    enter({10, "7f3", "", "", "", 3, 0});
    press(frame->modifyRuleButton);
    EXPECT_EQ(rulePriorities(), (std::vector<int>{10, 30, 40}));
    EXPECT_EQ(gAudio->rules[0].address, 0x7F3);
    EXPECT_EQ(gAudio->rules[0].fileIndex, fileNoChange);
    EXPECT_EQ(cell(0, 5), "Once separately");
    EXPECT_EQ(cell(0, 6), "(No change)");

    // "Delete" of the last of three leaves the one before selected, of the only one none.
    selectRow(2);
    frame->audioPackModified = false;
    press(frame->deleteRuleButton);
    EXPECT_EQ(frame->selectedRule, 1);
    EXPECT_EQ(rulePriorities(), (std::vector<int>{10, 30}));
    EXPECT_EQ(listedPriorities(), (std::vector<int>{10, 30}));
    EXPECT_TRUE(frame->audioPackModified);
    gAudio->rules.resize(1);
    frame->refreshRuleList();
    selectRow(0);
    press(frame->deleteRuleButton);
    EXPECT_EQ(frame->selectedRule, -1);
    EXPECT_EQ(frame->ruleList->GetItemCount(), 0);
    // With nothing selected, "Modify" and "Delete" do nothing.
    add({20, "7f4"});
    frame->selectedRule = -1;
    enter({90, "7f5"});
    press(frame->modifyRuleButton);
    press(frame->deleteRuleButton);
    EXPECT_EQ(rulePriorities(), (std::vector<int>{20}));
}

// Priorities stop at 255: rules added there keep their order, each new one first, and
// the file holds them so; a rule of a smaller priority still goes before them all.
TEST_F(audioPackPageTest, rulesAddedAt255KeepTheirOrderInTheListAndTheFile) {
    press(frame->loadAudioPackButton);
    for (const char* address : {"7f0", "7f1", "7f2", "7f3"}) add({255, address});
    add({250, "7f4"});
    EXPECT_EQ(rulePriorities(), (std::vector<int>{250, 255, 255, 255, 255}));
    EXPECT_EQ(listedPriorities(), rulePriorities());
    std::vector<std::string> addresses;
    for (long row = 0; row < frame->ruleList->GetItemCount(); ++row) addresses.push_back(cell(row, 1));
    EXPECT_EQ(addresses, (std::vector<std::string>{"7f4", "7f3", "7f2", "7f1", "7f0"}));
    press(frame->saveAudioPackButton);
    EXPECT_TRUE(message().empty()) << message();
    EXPECT_EQ(readText(packFolder + "/audio.txt"),
              "<music>250,7f4,N,0,N,0,0,-3,,N,\n<music>255,7f3,N,0,N,0,0,-3,,N,\n<music>255,7f2,N,0,N,0,0,-3,,N,\n"
              "<music>255,7f1,N,0,N,0,0,-3,,N,\n<music>255,7f0,N,0,N,0,0,-3,,N,\n");
}

// A picked file is the one chosen, so "Add" right after plays it; the same file picked
// again chooses its new entry.
TEST_F(audioPackPageTest, aPickedAudioFileIsChosenForTheNextRule) {
    press(frame->loadAudioPackButton);
    const std::string beep = folder.file("beep.wav");
    writeFileBytes(beep, {1, 2, 3});
    for (int picked = 0; picked < 2; ++picked) {
        SCOPED_TRACE(picked);
        pick(beep);
        EXPECT_EQ(frame->audioFileChoice->GetSelection(), fileItemOffset + picked);
        EXPECT_EQ(frame->audioFileChoice->GetStringSelection(), "beep.wav");
    }
    frame->prioritySpin->SetValue(40);
    frame->ramAddressText->SetValue("7f0");
    press(frame->addRuleButton);
    ASSERT_EQ(gAudio->rules.size(), 1u);
    EXPECT_EQ(gAudio->rules[0].fileIndex, 1);
    EXPECT_EQ(cell(0, 6), "beep.wav");
}

TEST_F(audioPackPageTest, audioFilesGoIntoThePackFolderAndTheRulesRoundTripThroughItsFile) {
    // No ROM loaded yet: there is no pack folder to copy into.
    const std::string theme = folder.file("theme.ogg");
    writeFileBytes(theme, {1, 2, 3});
    gCartridge->loadRom("");
    pick(theme);
    EXPECT_TRUE(gAudio->audioFiles.empty());
    EXPECT_FALSE(message().empty());
    EXPECT_FALSE(fs::exists(packFolder));
    press(frame->saveAudioPackButton);
    EXPECT_FALSE(message().empty());

    press(frame->loadAudioPackButton);
    EXPECT_TRUE(message().empty()) << message();
    pick(theme);
    pick(theme);
    EXPECT_EQ(gAudio->audioFiles, (std::vector<std::string>{"theme.ogg", "theme.ogg"}));
    EXPECT_EQ(readFileBytes(packFolder + "/theme.ogg"), (std::vector<uint8_t>{1, 2, 3}));
    // Already in the pack folder: taken as it is.
    writeFileBytes(packFolder + "/boss.ogg", {4});
    pick(packFolder + "/./boss.ogg");
    // Same name, other content: kept apart under a free name.
    fs::create_directories(folder.file("other"));
    writeFileBytes(folder.file("other/theme.ogg"), {9});
    pick(folder.file("other/theme.ogg"));
    EXPECT_EQ(gAudio->audioFiles, (std::vector<std::string>{"theme.ogg", "theme.ogg", "boss.ogg", "theme-2.ogg"}));
    EXPECT_EQ(readFileBytes(packFolder + "/theme.ogg"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(readFileBytes(packFolder + "/theme-2.ogg"), (std::vector<uint8_t>{9}));
    EXPECT_EQ(std::distance(fs::directory_iterator(packFolder), fs::directory_iterator()), 3);
    const std::vector<std::string> items = {"(No change)", "(Silence)", "theme.ogg",
                                            "theme.ogg",   "boss.ogg",  "theme-2.ogg"};
    EXPECT_EQ(choiceItems(), items);
    EXPECT_TRUE(frame->audioPackModified);

    // A rule through the controls, saved, the lists dropped, loaded and shown again.
    add({60, "7f0", "3", "0", "A50==$1;A60!=W", 2, 4, true});
    press(frame->saveAudioPackButton);
    EXPECT_FALSE(frame->audioPackModified);
    EXPECT_TRUE(message().empty()) << message();
    EXPECT_EQ(readText(packFolder + "/audio.txt"),
              "<mp3>theme.ogg\n<mp3>theme.ogg\n<mp3>boss.ogg\n<mp3>theme-2.ogg\n"
              "<music>60,7f0,Y,3,Y,0,2,2,A50==$1;A60!=W,Y,\n");
    const audioRule saved = gAudio->rules[0];
    gAudio->rules.clear();
    gAudio->audioFiles.clear();
    enter({0, ""});
    frame->audioPackModified = true;
    questionHook discard;
    discard.answers = {wxID_NO};
    discard.Register();
    press(frame->loadAudioPackButton);
    EXPECT_EQ(discard.messages.size(), 1u);
    EXPECT_FALSE(frame->audioPackModified);
    ASSERT_EQ(gAudio->rules.size(), 1u);
    EXPECT_EQ(gAudio->rules[0].conditions, saved.conditions);
    EXPECT_EQ(gAudio->audioFiles.size(), 4u);
    EXPECT_EQ(frame->selectedRule, -1);
    EXPECT_EQ(frame->ramAddressText->GetValue(), "") << "nothing selected, nothing shown";
    selectRow(0);
    EXPECT_EQ(frame->prioritySpin->GetValue(), 60);
    EXPECT_EQ(frame->ramAddressText->GetValue(), "7f0");
    EXPECT_EQ(frame->valueText->GetValue(), "3");
    EXPECT_EQ(frame->replaceValueText->GetValue(), "0");
    EXPECT_EQ(frame->conditionsText->GetValue(), "A50==$1;A60!=W");
    EXPECT_EQ(frame->playTypeRadioBox->GetSelection(), 2);
    EXPECT_EQ(frame->audioFileChoice->GetStringSelection(), "boss.ogg");
    EXPECT_TRUE(frame->continueScanCheck->GetValue());
}

// The selection and the controls stay in step: a load replaces the rule the controls
// showed, so none is selected and none is shown, and "Modify" and "Delete", which act on
// the selected rule, can be pressed only while there is one.
TEST_F(audioPackPageTest, loadingDropsTheSelectionAndTheRuleTheControlsShowed) {
    fs::create_directories(packFolder);
    std::ofstream(packFolder + "/audio.txt") << "<mp3>a.ogg\n<music>20,7f0,N,0,N,0,0,0,,N,\n"
                                             << "<music>30,7f1,Y,3,Y,4,2,0,A1==$1,Y,\n";
    const auto buttonsEnabled = [&] {
        EXPECT_EQ(frame->modifyRuleButton->IsEnabled(), frame->deleteRuleButton->IsEnabled());
        return frame->modifyRuleButton->IsEnabled();
    };
    EXPECT_FALSE(buttonsEnabled()) << "no rule selected at the start";
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        press(frame->loadAudioPackButton);
        ASSERT_EQ(frame->ruleList->GetItemCount(), 2);
        EXPECT_EQ(frame->selectedRule, -1);
        EXPECT_FALSE(buttonsEnabled());
        EXPECT_EQ(frame->ramAddressText->GetValue(), "");
        EXPECT_EQ(frame->valueText->GetValue(), "");
        EXPECT_EQ(frame->replaceValueText->GetValue(), "");
        EXPECT_EQ(frame->conditionsText->GetValue(), "");
        EXPECT_EQ(frame->playTypeRadioBox->GetSelection(), 0);
        EXPECT_EQ(frame->audioFileChoice->GetSelection(), wxNOT_FOUND);
        EXPECT_FALSE(frame->continueScanCheck->GetValue());
        // The second rule, selected and shown, for the next load to drop.
        selectRow(1);
        EXPECT_EQ(frame->selectedRule, 1);
        EXPECT_TRUE(buttonsEnabled());
        EXPECT_EQ(frame->ramAddressText->GetValue(), "7f1");
        EXPECT_EQ(frame->conditionsText->GetValue(), "A1==$1");
        EXPECT_TRUE(frame->continueScanCheck->GetValue());
    }
    // Deleting the only rule left leaves nothing to act on.
    gAudio->rules.resize(1);
    frame->refreshRuleList();
    selectRow(0);
    press(frame->deleteRuleButton);
    EXPECT_EQ(frame->selectedRule, -1);
    EXPECT_FALSE(buttonsEnabled());
    add({40, "7f2"});
    EXPECT_TRUE(buttonsEnabled()) << "the added rule is selected";
}

// The running game uses the cartridge that loading would replace; the rule list
// shows the pack the start loaded, stays editable, and the rule engine sees its changes.
TEST_F(audioPackPageTest, duringAGameLoadingIsRefusedAndEditsReachTheRuleEngine) {
    scriptedVideo video;
    gSessionLinks.video = &video;
    const std::string otherRom = folder.file("other.nes");
    writeFileBytes(otherRom, drawingBatteryGame().bytes());
    // The page shows what the start reloads from the pack's file.
    fs::create_directories(packFolder);
    std::ofstream(packFolder + "/audio.txt") << "<mp3>a.ogg\n";
    gAudio->rules.resize(2);
    frame->selectedRule = 1;
    frame->refreshRuleList();
    bool ran = false;
    // At the window's next service during the game, after the start's own call.
    video.actions[2] = [&] {
        frame->CallAfter([&] {
            ran = true;
            EXPECT_TRUE(gAudio->rules.empty());
            EXPECT_EQ(frame->ruleList->GetItemCount(), 0);
            EXPECT_EQ(frame->selectedRule, -1);
            EXPECT_FALSE(frame->modifyRuleButton->IsEnabled());
            EXPECT_EQ(frame->ramAddressText->GetValue(), "") << "the rule shown went with the old lists";
            EXPECT_EQ(frame->audioFileChoice->GetCount(), 3u);
            frame->romFilePicker->SetPath(fromBytes(otherRom));
            press(frame->loadAudioPackButton);
            EXPECT_EQ(gCartridge->romPath, romPath);
            EXPECT_TRUE(gCartridge->loaded);
            EXPECT_NE(message().find("End the game"), std::string::npos) << message();
            add({10, "10", "", "42"});
            EXPECT_EQ(gAudio->onRamWrite(0x10, 7), 0x42);
            EXPECT_EQ(gAudio->onRamWrite(0x11, 7), 7);
            gGameSession->running = false;
        });
    };
    press(frame->startGameButton);
    EXPECT_TRUE(ran);
    EXPECT_EQ(video.ended, 1);
}

}  // namespace

// The rules belong to the folder they were loaded for: another game loaded since on the
// graphics page changes neither where they are saved nor where their files are copied.
TEST_F(audioPackPageTest, rulesAreSavedIntoTheFolderTheyWereLoadedForWhateverWasLoadedSince) {
    fs::create_directories(packFolder);
    std::ofstream(packFolder + "/audio.txt") << "<mp3>a.ogg\n<music>20,7f0,N,0,N,0,0,0,,N,\n";
    press(frame->loadAudioPackButton);
    ASSERT_EQ(gAudio->rules.size(), 1u);
    const std::string otherRom = folder.file("other.nes");
    writeFileBytes(otherRom, drawingBatteryGame().bytes());
    frame->romFilePicker->SetPath(fromBytes(otherRom));
    press(frame->loadPackDataButton);
    ASSERT_EQ(gCartridge->romPath, otherRom);
    const std::string theme = folder.file("theme.ogg");
    writeFileBytes(theme, {1, 2, 3});
    pick(theme);
    add({30, "7f1"});
    press(frame->saveAudioPackButton);
    EXPECT_TRUE(message().empty()) << message();
    EXPECT_FALSE(frame->audioPackModified);
    EXPECT_EQ(readText(packFolder + "/audio.txt"),
              "<mp3>a.ogg\n<mp3>theme.ogg\n<music>20,7f0,N,0,N,0,0,0,,N,\n<music>30,7f1,N,0,N,0,0,-3,,N,\n");
    EXPECT_EQ(readFileBytes(packFolder + "/theme.ogg"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(fs::exists(folder.file("other"))) << "nothing is written for the other game";
}

// "Load audio pack data" asks as a start does before it drops unsaved rules: Cancel
// keeps them and loads nothing, Discard loads, Save writes them first, and a failed
// save keeps them.
TEST_F(audioPackPageTest, loadingAsksBeforeItDropsUnsavedRules) {
    const std::string packFile = packFolder + "/audio.txt";
    fs::create_directories(packFolder);
    std::ofstream(packFile) << "<music>20,7f0,N,0,N,0,0,0,,N,\n";
    questionHook hook;
    hook.Register();
    press(frame->loadAudioPackButton);
    EXPECT_TRUE(hook.messages.empty()) << "nothing to lose, nothing asked";

    struct loadCase {
        const char* what;
        int answer;
        std::vector<int> priorities;  // the rules after the load
        bool modified;
    };
    const loadCase cases[] = {
        {"cancel", wxID_CANCEL, {20, 30}, true},
        {"discard", wxID_NO, {40}, false},
        {"save", wxID_YES, {20, 30}, false},
    };
    for (const loadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(packFile) << "<music>20,7f0,N,0,N,0,0,0,,N,\n";
        frame->audioPackModified = false;
        press(frame->loadAudioPackButton);
        add({30, "7f1"});
        ASSERT_TRUE(frame->audioPackModified);
        // What the file holds now is what a load would show.
        std::ofstream(packFile) << "<music>40,7f2,N,0,N,0,0,0,,N,\n";
        hook.messages.clear();
        hook.titles.clear();
        hook.answers = {c.answer};
        press(frame->loadAudioPackButton);
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.titles[0], "Unsaved pack edits");
        EXPECT_NE(hook.messages[0].find("audio pack"), std::string::npos) << hook.messages[0];
        EXPECT_EQ(rulePriorities(), c.priorities);
        EXPECT_EQ(listedPriorities(), c.priorities);
        EXPECT_EQ(frame->audioPackModified, c.modified);
        if (c.answer == wxID_YES) {
            EXPECT_EQ(readText(packFile), "<music>20,7f0,N,0,N,0,0,0,,N,\n<music>30,7f1,N,0,N,0,0,-3,,N,\n");
        }
    }

    // A save that fails keeps the edits and loads nothing.
    add({50, "7f3"});
    fs::remove(packFile);
    fs::create_directory(packFile);
    hook.messages.clear();
    hook.answers = {wxID_YES, wxID_OK};
    press(frame->loadAudioPackButton);
    EXPECT_EQ(hook.messages.size(), 2u);
    EXPECT_EQ(rulePriorities(), (std::vector<int>{20, 30, 50}));
    EXPECT_TRUE(frame->audioPackModified);
}

// A game with no "audio.txt" keeps the rules shown before it, as saved: Discard drops
// the edits first, also when the load then has nothing to replace them with.
TEST_F(audioPackPageTest, discardingForAGameWithoutAPackKeepsTheSavedRulesOnly) {
    fs::create_directories(packFolder);
    std::ofstream(packFolder + "/audio.txt") << "<music>20,7f0,N,0,N,0,0,0,,N,\n";
    press(frame->loadAudioPackButton);
    add({30, "7f1"});
    ASSERT_TRUE(frame->audioPackModified);
    const std::string otherRom = folder.file("other.nes");
    writeFileBytes(otherRom, drawingBatteryGame().bytes());
    frame->romFilePicker->SetPath(fromBytes(otherRom));
    questionHook hook;
    hook.Register();
    hook.answers = {wxID_NO};
    press(frame->loadAudioPackButton);
    ASSERT_EQ(hook.messages.size(), 1u);
    ASSERT_EQ(gCartridge->romPath, otherRom);
    EXPECT_EQ(rulePriorities(), (std::vector<int>{20}));
    EXPECT_EQ(listedPriorities(), (std::vector<int>{20}));
    EXPECT_FALSE(frame->audioPackModified);
}

// Numbers that do not fit their fields are refused, naming the field, instead of being
// cut to other numbers; the priority box goes no further than a byte.
TEST_F(audioPackPageTest, numbersThatDoNotFitTheirFieldsAreRefused) {
    press(frame->loadAudioPackButton);
    EXPECT_EQ(frame->prioritySpin->GetMin(), 0);
    EXPECT_EQ(frame->prioritySpin->GetMax(), 255);
    frame->prioritySpin->SetValue(300);
    EXPECT_EQ(frame->prioritySpin->GetValue(), 255);
    const struct {
        ruleEntry entry;
        const char* field;
    } refusals[] = {
        {{50, "zz"}, "RAM address"},     {{50, "g"}, "RAM address"},
        {{50, "12000"}, "RAM address"},  {{50, "7f0", "1FF"}, "value"},
        {{50, "7f0", "g"}, "value"},     {{50, "7f0", "", "100"}, "replacement"},
        {{50, "7f0", "", "zz"}, "replacement"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(std::string(r.entry.address) + "|" + r.entry.value + "|" + r.entry.replacement);
        frame->ruleMessageLabel->SetLabel("");
        add(r.entry);
        EXPECT_TRUE(gAudio->rules.empty());
        EXPECT_NE(message().find(r.field), std::string::npos) << message();
    }
    add({255, "ffff", "ff", "0"});
    ASSERT_EQ(gAudio->rules.size(), 1u);
    EXPECT_EQ(gAudio->rules[0].priority, 255);
    EXPECT_EQ(gAudio->rules[0].address, 0xFFFF);
    EXPECT_EQ(gAudio->rules[0].value, 0xFF);
    EXPECT_TRUE(message().empty()) << message();
}
