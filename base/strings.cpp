/*
 * Text helpers for reading fields. Numbers are read from the start of a field and any trailing
 * text is ignored. Pack file names become paths under the pack folder only when they have no
 * leading slash and no ".." element.
 */
#include "base/strings.h"

#include <cctype>
#include <cstdio>

std::vector<std::string> splitString(const std::string& text, char delimiter) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Empty text gives no fields, and a trailing delimiter adds no empty field: "a,,b," gives "a",
    // "", "b".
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
    // The output is lowercase with no prefix, and four digits plus the terminator fit in 8 bytes.
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

namespace {

// The value of c as a digit of the base, or -1.
int digitValue(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    // Letters above the base, such as a in base 10, are not digits.
    return d < base ? d : -1;
}

bool parseLeadingNumber(const std::string& field, int base, int32_t& value) {
    size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    // The 0x prefix is skipped only when a hex digit follows, so "0x" alone reads as 0.
    if (base == 16 && i + 2 < field.size() && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X') &&
        digitValue(field[i + 2], base) >= 0)
        i += 2;
    if (i >= field.size() || digitValue(field[i], base) < 0) return false;
    int64_t magnitude = 0;
    // Reading stops at the first non-digit, so "12abc" is 12 in decimal but 0x12abc in hex.
    for (; i < field.size() && digitValue(field[i], base) >= 0; ++i) {
        magnitude = magnitude * base + digitValue(field[i], base);
        // 2147483648 is let through so that -2147483648 parses; the positive form is rejected
        // below.
        if (magnitude > 2147483648LL) return false;
    }
    int64_t result = negative ? -magnitude : magnitude;
    if (result > 2147483647LL) return false;
    value = static_cast<int32_t>(result);
    return true;
}

}  // namespace

bool parseLeadingInt(const std::string& field, int32_t& value) { return parseLeadingNumber(field, 10, value); }

bool parseLeadingHex(const std::string& field, int32_t& value) { return parseLeadingNumber(field, 16, value); }

std::string packFilePath(const std::string& packFolder, const std::string& name) {
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\') c = '/';
    // An empty string marks a rejected name.
    if (relative.empty() || relative[0] == '/') return "";
    for (const std::string& element : splitString(relative, '/'))
        if (element == "..") return "";
    return packFolder + "/" + relative;
}
