#pragma once

#include "power/CalculatedQuantity.h"
#include "power/PowerSystem.h"

#include <atomic>
#include <complex>
#include <string>
#include <vector>

class CAnalogObj;
class CComtradeAssay;

// A calculated quantity at every sample position of a record, in blocks that can be computed apart and
// on any thread (it only reads the record). Each position's phasors are the one-cycle DFT at the nominal
// frequency ending there, as CTrackedPhasor gives them at the nominal frequency, slid from sample to
// sample over the block and the cycles before it that the block's first values need. Values are in
// secondary units (volts, amperes, watts, vars, hertz, ohms); NaN where the window reaches outside the
// record or holds a missing sample, where a loop carries no current, where the frequency's set is too
// small to follow, or more than 10 % off the nominal.
class CCalculatedSeries {
public:
    using Phasor = std::complex<double>;
    static constexpr int kBlockSamples = 1 << 14;  // as the rows keep them

    CCalculatedSeries(const CComtradeAssay& record, const CPowerSystem& system, const CCalculatedQuantity& quantity);

    // Empty when the series can be computed, else why not.
    const std::string& Problem() const { return m_strProblem; }
    int Count() const { return m_nCount; }
    int Blocks() const { return (m_nCount + kBlockSamples - 1) / kBlockSamples; }
    // The values of block `block`; false when cancelled. With weights, a loop's |Z| gives each value's
    // squared loop current too (how much the value says: one of a loop that carries little current says
    // little); the other quantities leave them empty.
    bool ComputeBlock(int block, std::vector<float>& values, const std::atomic<bool>* cancel = nullptr,
                      std::vector<float>* weights = nullptr) const;
    // From the secondary values to the primary ones: the channels' ratios.
    double PrimaryFactor() const { return m_dPrimaryFactor; }
    const CCalculatedQuantity& Quantity() const { return m_quantity; }
    int WindowPoints() const { return m_nPoints; }

private:
    // The phasors of channel slot k at positions [begin, end), NaN where none.
    void SlidePhasors(const CAnalogObj& channel, double scale, int begin, int end, std::vector<Phasor>& out) const;
    double ValueAt(const std::vector<Phasor>* phases, size_t i, float& weight) const;
    float FrequencyAt(const std::vector<Phasor>& positive, int offset) const;
    void Setup(const CComtradeAssay& record, const CPowerSystem& system);
    bool TakeSet(const CPhaseSet* set, int first);

    CCalculatedQuantity m_quantity;
    std::string m_strProblem;
    int m_nCount = 0;
    int m_nPoints = 0;
    double m_dRate = 0.0;
    double m_dNominal = 0.0;
    double m_dPrimaryFactor = 1.0;
    // Phases A, B, C of the voltage set (0-2) and the current set (3-5), as the quantity needs them.
    const CAnalogObj* m_arrChannel[6] = {};
    double m_arrScale[6] = {};
    Phasor m_k0;
    bool m_bGroundLoops = true;
    double m_dSmallestCurrent = 0.0;
    double m_dSmallestPositive = 0.0;  // for the frequency
};
