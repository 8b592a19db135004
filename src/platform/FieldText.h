#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class StripMode { Trailing, All };

// Cuts a line at every comma; no quoting.
std::vector<std::string> SplitFields(std::string_view line);
// The first maxFields fields at most, as views into line: a caller needing n fields asks for n + 1 to
// see whether there are more, without one string per comma of a long line.
std::vector<std::string_view> SplitFieldViews(std::string_view line, size_t maxFields);
// Removes blanks (0x20 only): from the end, or everywhere.
std::string StripSpaces(std::string_view field, StripMode mode);
// Character checks; an empty field passes.
bool IsDigitsOnly(std::string_view field);
bool IsDigitsAndPoints(std::string_view field);
// Line rule of a configuration file: a line feed ends a line, bytes below 0x20 and from 0x80 up are dropped,
// the text after the last line feed is one more line.
std::vector<std::string> SplitConfigLines(const char* data, size_t length);
