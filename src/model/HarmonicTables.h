#pragma once

#include <cmath>
#include <vector>

// Sines and cosines of the DFT angles (i + 1) h 2pi / N, indexed by m = (i + 1) h, computed from the
// same expression as a call per product would use, so that results are bit for bit the same.
class CHarmonicTables {
public:
    static constexpr double kTwoPi = 6.28318530717958;
    static constexpr double kDegPerRad = 57.2957795130823;

    CHarmonicTables(int samplesPerCycle, int maxHarmonic);

    int GetSamplesPerCycle() const { return m_nSamplesPerCycle; }
    int GetMaxHarmonic() const { return m_nMaxHarmonic; }
    double Angle(long long m) const { return static_cast<double>(m) * kTwoPi / m_nSamplesPerCycle; }
    // The tables when they hold every angle up to m = last, else null.
    const double* CosTable(long long last) const { return last < static_cast<long long>(m_arrCos.size()) ? m_arrCos.data() : nullptr; }
    const double* SinTable(long long last) const { return last < static_cast<long long>(m_arrSin.size()) ? m_arrSin.data() : nullptr; }
    double Cos(long long m) const
    {
        return m >= 0 && m < static_cast<long long>(m_arrCos.size()) ? m_arrCos[static_cast<size_t>(m)] : std::cos(Angle(m));
    }
    double Sin(long long m) const
    {
        return m >= 0 && m < static_cast<long long>(m_arrSin.size()) ? m_arrSin[static_cast<size_t>(m)] : std::sin(Angle(m));
    }

private:
    int m_nSamplesPerCycle;
    int m_nMaxHarmonic;
    std::vector<double> m_arrCos;  // index m; empty when the table would be too large
    std::vector<double> m_arrSin;
};
