#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Operand kinds of a condition.
constexpr uint8_t operandRam = 0;       // "A": the RAM byte at the address, before the write
constexpr uint8_t operandConstant = 1;  // "$": the number itself
constexpr uint8_t operandWritten = 2;   // "W": the byte the game writes
constexpr uint8_t operandZero = 3;      // anything else

// Comparisons of a condition, all unsigned.
constexpr uint8_t compareEqual = 0;         // "=="
constexpr uint8_t compareAtLeast = 1;       // ">="
constexpr uint8_t compareAtMost = 2;        // "<="
constexpr uint8_t compareNotEqual = 3;      // "!="

// Play types, in the order of the editor's radio box.
constexpr uint8_t playRepeat = 0;
constexpr uint8_t playOnceAndStop = 1;
constexpr uint8_t playOnceAndReturn = 2;
constexpr uint8_t playOnceSeparately = 3;

// File indexes that name no file.
constexpr int16_t fileSilence = -1;   // "(Silence)"
constexpr int16_t fileNoChange = -2;  // "(No change)"

// One additional condition of a rule: left operand, comparison, right operand.
struct ruleCondition {
    uint8_t leftKind = operandZero;
    uint16_t leftValue = 0;
    uint8_t rightKind = operandZero;
    uint16_t rightValue = 0;
    uint8_t op = compareEqual;

    bool operator==(const ruleCondition& o) const {
        return leftKind == o.leftKind && leftValue == o.leftValue && rightKind == o.rightKind &&
               rightValue == o.rightValue && op == o.op;
    }
};

// One audio-pack rule: when the game writes (value) to address and the conditions
// hold, play fileIndex as playType; the write may store replacement instead.
struct audioRule {
    uint8_t priority = 0;  // the editor's ordering key; the engine keeps list order
    uint16_t address = 0;
    bool checkValue = false;
    uint8_t value = 0;
    bool replaceValue = false;
    uint8_t replacement = 0;
    uint8_t playType = playRepeat;
    int16_t fileIndex = fileSilence;
    std::string conditionText;             // as typed, blanks included
    std::vector<ruleCondition> conditions;  // built from conditionText, never stored
    bool continueScan = false;

    // Rebuilds conditions from conditionText: spaces removed, pieces split at ";", each
    // "<left><op><right>" with op one of "==", ">=", "<=", "!=" and a left operand of at
    // least three characters. A piece that is not such a condition is dropped.
    void parseConditions();
};
