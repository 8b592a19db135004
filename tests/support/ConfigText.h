#pragma once

#include <string>
#include <vector>

class CComtradeAssay;

// A small valid configuration (revision 1999, three analog and two status channels, 1200 Hz at 60 Hz)
// as a list of lines, for tests to edit.
std::vector<std::string> SampleConfigLines();
std::string JoinLines(const std::vector<std::string>& lines, const char* eol = "\n");
// Writes the text to a temporary file and runs Reset and LoadConfig on it; returns the code.
int LoadConfigText(CComtradeAssay& record, const std::string& text);
