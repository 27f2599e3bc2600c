#include "audio/audioRule.h"

#include "base/strings.h"

namespace {

// The comparison characters before the last "=", by op code.
constexpr char comparisonChars[] = {'=', '>', '<', '!'};

// Decodes an operand by its first character; false when an "A" or "$" operand has no
// number after it, which no comparison can use.
bool decodeOperand(const std::string& text, uint8_t& kind, uint16_t& value) {
    kind = operandZero;
    value = 0;
    if (text.empty()) return true;
    if (text[0] == 'W') {
        kind = operandWritten;
        return true;
    }
    if (text[0] != 'A' && text[0] != '$') return true;
    int32_t number;
    if (!parseLeadingHex(text.substr(1), number)) return false;
    kind = text[0] == 'A' ? operandRam : operandConstant;
    value = static_cast<uint16_t>(number);
    return true;
}

}  // namespace

void audioRule::parseConditions() {
    conditions.clear();
    for (const std::string& piece : splitString(removeSpaces(conditionText), ';')) {
        // The last "=" ends the operator; the left operand before it has three characters or more.
        const size_t equals = piece.rfind('=');
        if (equals == std::string::npos || equals <= 3) continue;
        ruleCondition condition;
        bool known = false;
        for (uint8_t op = 0; op < sizeof comparisonChars; ++op)
            if (piece[equals - 1] == comparisonChars[op]) {
                condition.op = op;
                known = true;
            }
        if (!known) continue;
        if (!decodeOperand(piece.substr(0, equals - 1), condition.leftKind, condition.leftValue) ||
            !decodeOperand(piece.substr(equals + 1), condition.rightKind, condition.rightValue))
            continue;
        conditions.push_back(condition);
    }
}
