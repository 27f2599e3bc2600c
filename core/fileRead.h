#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Files the user keeps or picks (ROMs, packs, audio files, palettes, states, editor
// data) are read only when they are regular files: a named pipe would block the game's
// start until something writes to it, and a device may never end.

struct fileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using readFile = std::unique_ptr<std::FILE, fileCloser>;

// The file for binary reading when it is a regular file (links followed), else null.
// The check is made on the opened file itself, so nothing can swap it in between.
readFile openRegularFile(const std::string& path);
// Its size in bytes.
uint64_t fileSize(std::FILE* file);
// The whole of a regular file of at most maxSize bytes; false, bytes empty, otherwise.
bool readRegularFile(const std::string& path, size_t maxSize, std::vector<uint8_t>& bytes);

// The longest line a text file has: no real line comes near it (a path, a CHR-RAM
// tile's fields), so a longer one is junk.
constexpr size_t maxTextLine = 64u << 10;
// The largest text file read: far more than any pack or editor file holds.
constexpr uint64_t maxTextFile = 256u << 20;

// Calls visit with each line of a regular text file of at most maxTextFile bytes in
// order, without its line end: the "\n" and a carriage return right before it. A last
// line without "\n" counts when it is not empty. A UTF-8 byte-order mark at the start,
// which Windows editors write, is no part of the first line; a line longer than
// maxTextLine is skipped as malformed, and never held whole. False when the file is
// not read.
bool forEachLine(const std::string& path, const std::function<void(const std::string&)>& visit);
// What to write after a line so that forEachLine reads it back as it is: "\n", or
// "\r\n" when the line itself ends in a carriage return, which would otherwise be taken
// for part of the line end.
const char* lineEndFor(const std::string& line);
// What to write before a text so that forEachLine reads its first line back as it is:
// a byte-order mark when the text itself begins with one, which would otherwise be
// taken for the file's own.
const char* textStartFor(const std::string& text);
