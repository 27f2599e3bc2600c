#pragma once
#include <cstdint>
#include <string>

#include <wx/string.h>

// Text between the toolkit and the byte strings of the rest of the program. Paths and
// settings are UTF-8 bytes whatever the locale, so a non-ASCII path survives the trip.
std::string toBytes(const wxString& text);
wxString fromBytes(const std::string& bytes);

// A settings number typed into a field: its leading decimal integer, taken only when
// it lies in low..high. False, with value untouched, for anything else.
bool readFieldNumber(const wxString& text, int32_t low, int32_t high, int32_t& value);
// A settings number as its field shows it: "%Lg", so whole numbers below a million are
// plain digits.
wxString fieldNumberText(int32_t value);
