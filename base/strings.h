#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string> splitString(const std::string& text, char delimiter);
std::string removeSpaces(const std::string& text);
std::string formatHex(uint16_t value);
// Leading decimal integer of a field (blanks skipped, optional sign); false when the
// field does not begin with a number or the number does not fit 32 bits.
bool parseLeadingInt(const std::string& field, int32_t& value);
// The same for a hexadecimal integer, which may begin with "0x" or "0X".
bool parseLeadingHex(const std::string& field, int32_t& value);
// Where a pack file name is found: the pack folder, "/", the name with "\" read as "/".
// Empty for a name that would leave the pack folder (absolute, or with a ".." element)
// and for an empty name.
std::string packFilePath(const std::string& packFolder, const std::string& name);
