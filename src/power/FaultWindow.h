#pragma once

#include <optional>
#include <string>
#include <vector>

class CAnalogObj;

// When a fault starts and is cleared on the three phase currents of one set, with `cycle` samples to the
// nominal cycle.
//
// Inception: the first sample whose superimposed value (the sample minus the one a cycle earlier) leaves
// the pre-fault band in any phase (four times the largest superimposed value of the first cycle, and at
// least 5 % of the set's largest peak), confirmed when more than half the samples of the quarter cycle
// from it are out of the band too; from there it is traced back, up to half a cycle, to where the
// superimposed value left the first cycle's noise (four times its largest), as a current that starts with
// a decaying offset leaves zero slowly.
// Clearing: the first sample after which every phase stays within the peak of a sine of its pre-fault RMS
// plus 5 % of its largest RMS in the fault, for a whole cycle.
class CFaultWindow {
public:
    static constexpr double kBandNoise = 4.0;
    static constexpr double kBandPeak = 0.05;
    static constexpr double kClearedShare = 0.05;

    // phases: the A, B and C channels, none null. With a span only the values of positions first to
    // last are taken, for the sums over a fault; the searches need the whole record.
    CFaultWindow(const CAnalogObj* const phases[3], int cycle, int first = 0, int last = -1);

    // Whether the record holds the two cycles the band and the search need.
    bool IsLongEnough() const { return m_nCycle > 0 && m_nCount >= 2 * m_nCycle; }
    // The position of the inception; nothing when no fault is found or the record is too short.
    std::optional<int> Inception() const;
    // The position of the clearing of a fault from inception; nothing when not cleared within the record.
    std::optional<int> Clearing(int inception) const;

    // A phase's value at a position in volts or amperes, 0 where the sample is missing.
    double Value(int phase, int position) const { return m_arrValues[phase][static_cast<size_t>(position - m_nFirst)]; }
    // The RMS of the cycle ending at a position (clipped at the record's start).
    double CycleRms(int phase, int end) const;
    int Count() const { return m_nCount; }

private:
    struct SBand {
        double band = 0.0;
        double noise = 0.0;  // four times the first cycle's largest superimposed value
    };
    SBand Band() const;
    int Onset(int found, double noise) const;
    bool OutOfBand(int position, double band) const;
    bool Confirmed(int position, double band) const;

    // The values taken once from the samples, as every search reads them several times.
    std::vector<double> m_arrValues[3];
    int m_nCycle = 0;
    int m_nCount = 0;  // positions in the record
    int m_nFirst = 0;  // the first position whose value is held
};
