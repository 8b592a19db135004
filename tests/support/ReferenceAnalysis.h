#pragma once

#include "model/AnalogValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A plain, literal rendering of the per-sample analysis and the cursor updates: one heap value
// record with its two arrays per sample, a window shifted at every sample, a sine and a cosine per
// product. Tests and benchmarks hold the fast implementation against it.
class CReferenceChannel {
public:
    CReferenceChannel(double a, double b, int samplesPerCycle, int maxHarmonic);

    // Appends a record, shifts the window and analyses it, as the reader does for every sample.
    void Push(std::int64_t sample, std::int64_t time, int raw);
    void CalcHarmonics(int sample, int N, int H);

    struct Cursor {
        double inst = 0, fundMag = 0, fundPhase = 0, fundReal = 0, fundImag = 0, rms = 0, thd = 0;
        std::vector<double> harmMag, harmPhase, harmPercent;
        std::string thdText;
    };
    void UpdateCursorValues(int target, bool primary, double ratio, Cursor& c) const;
    void UpdateHarmonicPercent(int target, Cursor& c) const;

    std::vector<std::unique_ptr<CAnalogValue>> m_lstValues;
    std::vector<int> m_arrWindow;
    double m_dMaxRms = 0.0;

private:
    double m_dA;
    double m_dB;
    int m_nN;
    int m_nH;
};
