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
    // The same for float samples; a NaN among them makes every result NaN.
    static void AnalyseWindow(const double* window, int length, double a, double b, const CHarmonicTables& tables,
                              int maxHarmonic, CAnalogValue& R);

    // The RMS of every window of a channel: out[j] is the single-precision sum of squares q of the window
    // ending at sample j (its RMS is sqrt(q / N)), or 0 where the fundamental is exactly zero and so no
    // RMS is computed. Gives the same q as AnalyseWindow for every sample. Returns false when cancelled.
    static bool AnalyseRmsSeries(const CSampleArray<std::int16_t>& raw, double a, double b, const CHarmonicTables& tables,
                                 std::vector<float>& out, const std::atomic<bool>* cancel);
    // The same for the windows ending at begin .. begin + count - 1 into out[0 .. count); windows past
    // the last sample get 0. Any range gives the same values as the whole series. The series starts at
    // position `origin`: a window reaching before it takes the padding there, as at the first sample.
    static bool AnalyseRmsRange(const CSampleArray<std::int16_t>& raw, double a, double b, const CHarmonicTables& tables,
                                int begin, int count, float* out, const std::atomic<bool>* cancel, int origin = 0);
    // The largest q of the series without computing every window exactly: a running sum in double
    // bounds every window's q, and only the windows that can hold the largest are summed exactly. When
    // too many windows are that close, the whole series is needed: computed here piece by piece, or,
    // given `undecided`, left to the caller (*undecided set, largest 0), who may run the pieces side
    // by side. Holds nothing of the record's length. Returns false when cancelled.
    static bool LargestWindowSum(const CSampleArray<std::int16_t>& raw, double a, double b,
                                 const CHarmonicTables& tables, float& largest, const std::atomic<bool>* cancel,
                                 bool* undecided = nullptr);
    // The largest q by computing the whole series, or one piece of it (kSeriesPiece windows).
    static constexpr int kSeriesPiece = 1 << 16;
    static int SeriesPieces(int samples) { return (samples + kSeriesPiece - 1) / kSeriesPiece; }
    static bool LargestOfSeries(const CSampleArray<std::int16_t>& raw, double a, double b,
                                const CHarmonicTables& tables, float& largest, const std::atomic<bool>* cancel);
    static bool LargestOfPiece(const CSampleArray<std::int16_t>& raw, double a, double b,
                               const CHarmonicTables& tables, int piece, float& largest,
                               const std::atomic<bool>* cancel);
};
