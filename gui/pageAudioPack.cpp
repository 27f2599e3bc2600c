// The Audio Pack Editor page: it edits gAudio's rule and file lists in place, so during
// a game the rule engine sees every change at its next RAM write.
#include <cstdint>
#include <numeric>

#include "audio/audio.h"
#include "base/strings.h"
#include "core/cartridge.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "gui/audioPackEdit.h"
#include "gui/columnWidths.h"
#include "gui/fieldText.h"
#include "gui/fraMirvoImp.h"

namespace {

struct ruleColumn {
    const char* heading;
    int share;  // of the width the columns leave: the two of free text grow
};

constexpr ruleColumn ruleColumns[ruleColumnCount] = {
    {"Priority", 0},  {"RAM Address", 0}, {"Check Value", 0}, {"Replace Value", 0}, {"Additional Conditions", 1},
    {"Play Type", 0}, {"Audio File", 1},  {"Goto Next", 0},
};

bool ruleSelected(int selected) {
    return selected >= 0 && static_cast<size_t>(selected) < gAudio->rules.size();
}

ruleFields ruleControls(const fraMirvo& f) {
    return {f.prioritySpin->GetValue(),         toBytes(f.ramAddressText->GetValue()),
            toBytes(f.valueText->GetValue()),   toBytes(f.replaceValueText->GetValue()),
            f.playTypeRadioBox->GetSelection(), f.audioFileChoice->GetSelection(),
            toBytes(f.conditionsText->GetValue()), f.continueScanCheck->GetValue()};
}

// The row goes with its rule; the list may be shorter while a game start's reload waits
// for the page to show it.
int16_t removeRuleAndRow(wxListCtrl* list, int selected) {
    if (selected < list->GetItemCount()) list->DeleteItem(selected);
    return static_cast<int16_t>(removeSelectedRule(gAudio->rules, selected));
}

}  // namespace

void fraMirvoImp::setUpRuleControls() {
    // A priority is a byte: a larger one would be cut to another, that runs before others.
    prioritySpin->SetRange(0, UINT8_MAX);
    for (const ruleColumn& c : ruleColumns) ruleList->AppendColumn(c.heading, wxLIST_FORMAT_LEFT);
    std::vector<std::vector<wxString>> rows;
    for (const audioRule& rule : fixedTextRules()) {
        rows.emplace_back();
        for (const std::string& cell : ruleCells(rule, {})) rows.back().push_back(fromBytes(cell));
    }
    ruleColumnLeast = measureColumns(ruleList, rows);
    // At the frame's minimum every column fits.
    wxSize least = ruleList->GetMinSize();
    least.IncTo(wxSize(std::accumulate(ruleColumnLeast.begin(), ruleColumnLeast.end(), 0), -1));
    ruleList->SetMinSize(least);
    ruleList->Bind(wxEVT_SIZE, &fraMirvoImp::onRuleListSize, this);
}

void fraMirvoImp::fitRuleColumns() {
    std::vector<int> shares;
    for (const ruleColumn& c : ruleColumns) shares.push_back(c.share);
    const std::vector<int> widths = fitColumnWidths(ruleColumnLeast, shares, ruleList->GetClientSize().x);
    for (size_t c = 0; c < widths.size(); ++c)
        if (ruleList->GetColumnWidth(static_cast<int>(c)) != widths[c])
            ruleList->SetColumnWidth(static_cast<int>(c), widths[c]);
}

void fraMirvoImp::onRuleListSize(wxSizeEvent& event) {
    fitRuleColumns();
    event.Skip();
}

void fraMirvoImp::refreshRuleList() {
    ruleList->DeleteAllItems();
    for (size_t i = 0; i < gAudio->rules.size(); ++i) {
        const auto cells = ruleCells(gAudio->rules[i], gAudio->audioFiles);
        const long row = ruleList->InsertItem(static_cast<long>(i), fromBytes(cells[0]));
        for (int column = 1; column < ruleColumnCount; ++column)
            ruleList->SetItem(row, column, fromBytes(cells[column]));
    }
    audioFileChoice->Clear();
    audioFileChoice->Append("(No change)");
    audioFileChoice->Append("(Silence)");
    for (const std::string& name : gAudio->audioFiles) audioFileChoice->Append(fromBytes(name));
    audioFileChoice->SetSelection(wxNOT_FOUND);
    // The choice is as wide as its longest file name.
    relayoutPage(audioPackPage);
    enableRuleButtons();
    if (!ruleSelected(selectedRule)) return;
    // Shown as selected too, so the row "Modify" and "Delete" act on is the one marked.
    ruleList->SetItemState(selectedRule, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    ruleList->EnsureVisible(selectedRule);
    showSelectedRule();
}

void fraMirvoImp::showSelectedRule() {
    if (!ruleSelected(selectedRule)) return;
    const audioRule& rule = gAudio->rules[selectedRule];
    prioritySpin->SetValue(rule.priority);
    ramAddressText->ChangeValue(fromBytes(formatHex(rule.address)));
    valueText->ChangeValue(rule.checkValue ? fromBytes(formatHex(rule.value)) : wxString());
    replaceValueText->ChangeValue(rule.replaceValue ? fromBytes(formatHex(rule.replacement)) : wxString());
    conditionsText->ChangeValue(fromBytes(rule.conditionText));
    if (rule.playType < playTypeRadioBox->GetCount()) playTypeRadioBox->SetSelection(rule.playType);
    // -3 is the rule built with no file chosen.
    const int item = rule.fileIndex + fileItemOffset;
    if (item >= -1 && item < static_cast<int>(audioFileChoice->GetCount())) audioFileChoice->SetSelection(item);
    continueScanCheck->SetValue(rule.continueScan);
}

void fraMirvoImp::insertRuleFromControls() {
    audioRule rule;
    std::string reason;
    if (!ruleFromFields(ruleControls(*this), rule, reason)) {
        showRuleMessage(reason);
        return;
    }
    selectedRule = static_cast<int16_t>(insertRuleByPriority(gAudio->rules, rule));
    showRuleMessage("");
    markAudioPackEdited();
    refreshRuleList();
}

// "Modify" and "Delete" act on the selected rule: without one they cannot be pressed.
void fraMirvoImp::enableRuleButtons() {
    const bool selected = ruleSelected(selectedRule);
    modifyRuleButton->Enable(selected);
    deleteRuleButton->Enable(selected);
}

// The lists were replaced: the selection named a rule of the old ones, and the
// controls showed that rule.
void fraMirvoImp::dropSelectedRule() {
    selectedRule = -1;
    ramAddressText->ChangeValue(wxEmptyString);
    valueText->ChangeValue(wxEmptyString);
    replaceValueText->ChangeValue(wxEmptyString);
    conditionsText->ChangeValue(wxEmptyString);
    playTypeRadioBox->SetSelection(0);
    continueScanCheck->SetValue(false);
    refreshRuleList();
}

void fraMirvoImp::markAudioPackEdited() {
    audioPackModified = true;
    // Lists loaded for no folder now belong to the loaded game, whose start keeps them;
    // lists loaded for another game stay that game's, and are saved there.
    if (gAudio->rulesFolder.empty()) gAudio->rulesFolder = gAudio->packFolder();
}

void fraMirvoImp::showRuleMessage(const std::string& message) {
    ruleMessageLabel->SetLabel(fromBytes(message));
    relayoutPage(audioPackPage);
}

void fraMirvoImp::onLoadAudioPack(wxCommandEvent& event) {
    // The running game's loop uses the cartridge that loading replaces.
    if (gGameSession) {
        showRuleMessage("End the game before loading an audio pack.");
        return;
    }
    // Only the audio pack's edits: the load below touches no other. Discarded edits are
    // read back first, since a game without "audio.txt" keeps the rules shown before.
    if (!settlePackEdits(afterDiscard::reloadPacks, settledPacks::audioOnly)) return;
    gCartridge->loadRom(pickedRomPath());
    gAudio->loadPack();
    audioPackModified = false;
    showRuleMessage("");
    dropSelectedRule();
}

void fraMirvoImp::onSaveAudioPack(wxCommandEvent& event) {
    if (saveAudioPack()) showRuleMessage("");
    else if (gAudio->packFolder().empty()) showRuleMessage("The audio pack could not be saved: no game is loaded.");
    else showRuleMessage("The audio pack could not be saved in its pack folder.");
}

void fraMirvoImp::onRuleSelected(wxListEvent& event) {
    selectedRule = static_cast<int16_t>(event.GetIndex());
    enableRuleButtons();
    showSelectedRule();
}

void fraMirvoImp::onAudioFilePicked(wxFileDirPickerEvent& event) {
    std::string name, reason;
    // Into the folder the rules are saved to, so that the pack there has the file.
    if (!addPackFile(toBytes(event.GetPath()), gAudio->rulesPackFolder(), name, reason)) {
        showRuleMessage(reason);
        return;
    }
    gAudio->audioFiles.push_back(name);
    // Chosen, as the image picker chooses its image: "Add" right after plays it.
    audioFileChoice->SetSelection(audioFileChoice->Append(fromBytes(name)));
    showRuleMessage("");
    markAudioPackEdited();
}

void fraMirvoImp::onAddRule(wxCommandEvent& event) { insertRuleFromControls(); }

void fraMirvoImp::onModifyRule(wxCommandEvent& event) {
    if (!ruleSelected(selectedRule)) return;
    // The controls are checked first, so an entry that makes no rule loses none.
    audioRule unused;
    std::string reason;
    if (!ruleFromFields(ruleControls(*this), unused, reason)) {
        showRuleMessage(reason);
        return;
    }
    removeRuleAndRow(ruleList, selectedRule);
    insertRuleFromControls();
}

void fraMirvoImp::onDeleteRule(wxCommandEvent& event) {
    if (!ruleSelected(selectedRule)) return;
    selectedRule = removeRuleAndRow(ruleList, selectedRule);
    enableRuleButtons();
    markAudioPackEdited();
}
