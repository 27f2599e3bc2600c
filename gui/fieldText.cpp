#include "gui/fieldText.h"

#include <charconv>
#include <filesystem>

#include "app/strings.h"
#include "video/graphicsPackLines.h"

std::string toBytes(const wxString& text) { return text.utf8_string(); }

wxString fromBytes(const std::string& bytes) { return wxString::FromUTF8(bytes.data(), bytes.size()); }

bool readFieldNumber(const wxString& text, int32_t low, int32_t high, int32_t& value) {
    int32_t number;
    if (!parseLeadingInt(toBytes(text), number) || number < low || number > high) return false;
    value = number;
    return true;
}

wxString fieldNumberText(int32_t value) { return fieldNumberText(static_cast<double>(value)); }

// As "%Lg" writes it in the C locale, whatever locale the toolkit has set.
wxString fieldNumberText(double value) {
    char text[64];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return wxString(text, static_cast<size_t>(end.ptr - text));
}

bool readFieldFraction(const wxString& text, float& value) { return parseLeadingFloat(toBytes(text), value); }

std::string absolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}
