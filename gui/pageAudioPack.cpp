// The Audio Pack Editor page: it edits gAudio's rule and file lists in place, so during
// a game the rule engine sees every change at its next RAM write.
#include "audio/audio.h"
#include "base/strings.h"
#include "core/cartridge.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "gui/audioPackEdit.h"
#include "gui/fieldText.h"
#include "gui/fraMirvoImp.h"

namespace {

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
    audioPackPage->Layout();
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

void fraMirvoImp::markAudioPackEdited() {
    audioPackModified = true;
    // The lists now belong to the loaded game, whose start keeps them.
    const std::string folder = gAudio->packFolder();
    if (!folder.empty()) gAudio->rulesFolder = folder;
}

void fraMirvoImp::showRuleMessage(const std::string& message) {
    ruleMessageLabel->SetLabel(fromBytes(message));
    audioPackPage->Layout();
}

void fraMirvoImp::onLoadAudioPack(wxCommandEvent& event) {
    // The running game's loop uses the cartridge that loading replaces.
    if (gGameSession) {
        showRuleMessage("End the game before loading an audio pack.");
        return;
    }
    gCartridge->loadRom(pickedRomPath());
    gAudio->loadPack();
    audioPackModified = false;
    // The selection named a rule of the lists just replaced.
    selectedRule = -1;
    showRuleMessage("");
    refreshRuleList();
}

void fraMirvoImp::onSaveAudioPack(wxCommandEvent& event) {
    if (saveAudioPack()) showRuleMessage("");
    else if (gAudio->packFolder().empty()) showRuleMessage("The audio pack could not be saved: no game is loaded.");
    else showRuleMessage("The audio pack could not be saved in its pack folder.");
}

void fraMirvoImp::onRuleSelected(wxListEvent& event) {
    selectedRule = static_cast<int16_t>(event.GetIndex());
    showSelectedRule();
}

void fraMirvoImp::onAudioFilePicked(wxFileDirPickerEvent& event) {
    std::string name, reason;
    if (!addPackFile(toBytes(event.GetPath()), gAudio->packFolder(), name, reason)) {
        showRuleMessage(reason);
        return;
    }
    gAudio->audioFiles.push_back(name);
    audioFileChoice->Append(fromBytes(name));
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
    markAudioPackEdited();
}
