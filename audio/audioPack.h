#pragma once
#include <string>

#include "audio/audioRule.h"
#include "base/strings.h"

// The "audio.txt" format: "<mp3>" lines name the pack's files, "<music>" lines its rules.

// Reads the comma-separated fields of a rule line after "<music>" into rule, conditions
// parsed. False, with rule unchanged, when a line cannot be a rule: fewer than eight
// fields, or a number field that does not begin with a number that fits its field
// (priority, value, replacement and play type 8 bits, address 16, file index signed 16).
bool readRuleFields(const std::string& fields, audioRule& rule);
// The rule's whole line, "<music>" to the line feed. A comma in the condition text
// would split the field when read back, so it is written as ".", which the condition
// parser treats alike.
std::string ruleLine(const audioRule& rule);
