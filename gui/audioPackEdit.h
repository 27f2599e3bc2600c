#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audioRule.h"

// The audio pack editor's work on the rule and file lists, apart from its controls.

constexpr int ruleColumnCount = 8;
// The audio file choice lists "(No change)" and "(Silence)" before the files: item k
// stands for file index k - 2.
constexpr int fileItemOffset = 2;

// The texts of a rule's row in the rule list, column by column.
std::array<std::string, ruleColumnCount> ruleCells(const audioRule& rule, const std::vector<std::string>& audioFiles);

// Rules whose cells hold the rule list's fixed texts: every play type and both file
// markers. The list's columns are made no narrower than they need.
std::vector<audioRule> fixedTextRules();

// What the rule controls hold, as typed.
struct ruleFields {
    int32_t priority = 0;       // the priority box, 0 to 255
    std::string address;        // hexadecimal
    std::string value;          // hexadecimal; empty accepts every value
    std::string replacement;    // hexadecimal; empty stores the value written
    int32_t playType = 0;       // item of the play type box
    int32_t fileItem = -1;      // item of the audio file choice, -1 none
    std::string conditions;
    bool continueScan = false;
};

// Builds a rule from the fields, conditions parsed. False, with rule untouched and the
// reason to show, naming the field, when no rule can be built: a priority past 255, an
// empty address, an address, value or replacement that is not wholly a hexadecimal
// number or does not fit its 16 or 8 bits, or conditions with a comma (the pack file's
// field separator).
bool ruleFromFields(const ruleFields& fields, audioRule& rule, std::string& reason);

// Inserts the rule by priority: before the first rule of a higher priority, and before
// the first of an equal one, which moves up by 10 with every rule after it, to 255 at
// most, so the priorities keep their order. Returns the new rule's index.
int insertRuleByPriority(std::vector<audioRule>& rules, const audioRule& rule);

// Removes the selected rule; returns the selection left: the same index while a rule is
// there, else the last rule, -1 for none. A selection out of range removes nothing.
int removeSelectedRule(std::vector<audioRule>& rules, int selected);

// Puts the chosen audio file into the pack folder (created, one level) and gives the name
// the pack lists it under. A file already there, under any path, or a file of the same
// name and content is used as it is; a file of the same name but other content is kept,
// and the new one goes under a free name ("music-2.ogg"). False, with the reason, when
// there is no pack folder or the file cannot be read or written.
bool addPackFile(const std::string& chosenPath, const std::string& packFolder, std::string& name,
                 std::string& reason);
