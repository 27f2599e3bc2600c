/*
 * Converts between toolkit text and UTF-8 byte strings, and reads and writes settings numbers as
 * their fields show them.
 */
#include "gui/fieldText.h"

#include <cstdio>

#include "base/strings.h"

std::string toBytes(const wxString& text) { return text.utf8_string(); }

wxString fromBytes(const std::string& bytes) { return wxString::FromUTF8(bytes.data(), bytes.size()); }

bool readFieldNumber(const wxString& text, int32_t low, int32_t high, int32_t& value) {
    int32_t number;
    if (!parseLeadingInt(toBytes(text), number) || number < low || number > high) return false;
    value = number;
    return true;
}

wxString fieldNumberText(int32_t value) {
    char text[32];
    // %Lg keeps six significant digits, so a value of a million or more shows in exponent form,
    // such as 1e+06.
    std::snprintf(text, sizeof text, "%Lg", static_cast<long double>(value));
    return text;
}
