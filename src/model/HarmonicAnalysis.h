#pragma once

#include "model/SampleArray.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CAnalogValue;
class CHarmonicTables;

// The one-cycle DFT of a channel's window: the magnitude and phase of harmonics 1 to H, and the
// window's true RMS. The partial sums re and q are single precision, im double precision, as the
// results shown to users have always been computed.
class CHarmonicAnalysis {
public:
    // Analyses one window (raw values, oldest first) into R.
    static void AnalyseWindow(const int* window, int length, double a, double b, const CHarmonicTables& tables,
                              int maxHarmonic, CAnalogValue& R);

    // The RMS of every window of a channel: out[j] is the single-precision sum of squares q of the window
    // ending at sample j (its RMS is sqrt(q / N)), or 0 where the fundamental is exactly zero and so no
    // RMS is computed. Gives the same q as AnalyseWindow for every sample. Returns false when cancelled.
    // The largest q of AnalyseRmsSeries without computing every window exactly: a running sum in double
    // bounds every window's q, and only the windows that can hold the largest are summed exactly. Falls
    // back to the whole series (left in `series`) when too many windows are that close. Returns false
    // when cancelled.
    static bool LargestWindowSum(const CSampleArray<std::int16_t>& raw, double a, double b,
                                 const CHarmonicTables& tables, float& largest, std::vector<float>& series,
                                 const std::atomic<bool>* cancel);
    static bool AnalyseRmsSeries(const CSampleArray<std::int16_t>& raw, double a, double b, const CHarmonicTables& tables,
                                 std::vector<float>& out, const std::atomic<bool>* cancel);
};
