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

// A record of the sample's channels whose rate changes once (ASCII, 60 Hz), as its configuration and
// data texts. Every channel is a sine of raw amplitude 10000 at 60 Hz; in the fast run only, IA-1
// adds a 5th harmonic of 20 % and IB-1 a 3rd of 10 % and a 7th of 5 %, so that the slow run's samples
// alias nothing onto its fundamental.
struct STwoRateRecord {
    std::string cfg;
    std::string dat;
};
STwoRateRecord TwoRateRecord(int fastRate, int fastCount, int slowRate, int slowCount);
