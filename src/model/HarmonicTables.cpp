#include "model/HarmonicTables.h"

#include <cmath>

namespace {
// Past this many angles the table would cost more memory than the calls cost time.
constexpr long long kMaxTableSize = 1 << 22;
}

CHarmonicTables::CHarmonicTables(int samplesPerCycle, int maxHarmonic)
    : m_nSamplesPerCycle(samplesPerCycle), m_nMaxHarmonic(maxHarmonic < 1 ? 1 : maxHarmonic)
{
    const long long size = static_cast<long long>(m_nSamplesPerCycle) * m_nMaxHarmonic + 1;
    if (m_nSamplesPerCycle <= 0 || size > kMaxTableSize)
        return;
    m_arrCos.resize(static_cast<size_t>(size));
    m_arrSin.resize(static_cast<size_t>(size));
    for (long long m = 0; m < size; ++m) {
        const double theta = Angle(m);
        m_arrCos[static_cast<size_t>(m)] = std::cos(theta);
        m_arrSin[static_cast<size_t>(m)] = std::sin(theta);
    }
}

