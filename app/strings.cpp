/*
 * String helpers: splitting at a delimiter, removing spaces, hex text and reading a leading int32.
 */
#include "app/strings.h"

#include <cctype>
#include <cstdio>

// Empty text gives no fields and a trailing delimiter adds none: "a,b," gives a and b, but "a,,b"
// keeps an empty middle field.
std::vector<std::string> splitString(const std::string& text, char delimiter) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos) end = text.size();
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::string removeSpaces(const std::string& text) {
    std::string result;
    for (char c : text)
        if (c != ' ') result += c;
    return result;
}

std::string formatHex(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Skips leading white space and one sign, then needs a digit; trailing text is ignored. The
// magnitude may reach 2147483648 so "-2147483648" fits, while "2147483648" fails at the later
// check. On failure value is left as it was.
bool parseLeadingInt(const std::string& field, int32_t& value) {
    size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    if (i >= field.size() || !std::isdigit(static_cast<unsigned char>(field[i]))) return false;
    int64_t magnitude = 0;
    for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
        magnitude = magnitude * 10 + (field[i] - '0');
        if (magnitude > 2147483648LL) return false;
    }
    int64_t result = negative ? -magnitude : magnitude;
    if (result > 2147483647LL) return false;
    value = static_cast<int32_t>(result);
    return true;
}
