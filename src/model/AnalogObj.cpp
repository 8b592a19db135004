#include "model/AnalogObj.h"

#include "platform/FieldText.h"
#include "platform/UnitText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

CAnalogObj::CAnalogObj()
{
    m_bShowPrimary = false;
    m_nHeight = 300;
}

namespace {

// Kind from the prefix before the first letter of the quantity (V or A); 0 when it is none we know.
int PrefixKind(const std::string& unit, size_t firstQuantity, int milli, int unity, int kilo, int mega, int giga)
{
    const char first = unit.empty() ? '\0' : unit[0];
    if (first == 'm' && firstQuantity == 1)
        return milli;
    if (firstQuantity == 0)
        return unity;
    if (first == 'K' || first == 'k')
        return kilo;
    if (first == 'M')
        return mega;
    if (first == 'G')
        return giga;
    return 0;
}

}  // namespace

int CAnalogObj::ClassifyUnit(const std::string& text, int previous)
{
    const std::string unit = CUnitText::Latin(text);
    const size_t v = unit.find_first_of("vV");
    if (v != std::string::npos)
        return PrefixKind(unit, v, 1, 2, 3, 4, 5);
    const size_t a = unit.find_first_of("aA");
    if (a != std::string::npos)
        return PrefixKind(unit, a, 11, 12, 13, 14, 15);
    if (unit.find_first_of("hH") != std::string::npos)
        return 16;
    return previous;
}

void CAnalogObj::SetUnit(const std::string& unit)
{
    m_strUnit = StripSpaces(unit, StripMode::All);
    m_nUnitKind = ClassifyUnit(m_strUnit, m_nUnitKind);
}

void CAnalogObj::CalcRatio()
{
    // A secondary factor of 0 would make every primary value infinite or undefined;
    // primary display then shows the secondary values.
    m_dRatio = m_dSecondary == 0.0 ? 1.0 : m_dPrimary / m_dSecondary;
}

void CAnalogObj::UpdateRawRange(int raw, bool reset)
{
    UpdateRange(raw, reset, m_nRawMin, m_nRawMax);
    m_dRawMin = m_nRawMin;
    m_dRawMax = m_nRawMax;
}

void CAnalogObj::UpdateRawValueRange(double raw)
{
    if (!std::isfinite(raw))
        return;
    m_dRawMin = std::min(m_dRawMin, raw);
    m_dRawMax = std::max(m_dRawMax, raw);
    // The integers that hold the range, for the texts that show it as integers.
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    m_nRawMin = static_cast<int>(std::clamp(std::floor(m_dRawMin), kLow, kHigh));
    m_nRawMax = static_cast<int>(std::clamp(std::ceil(m_dRawMax), kLow, kHigh));
}

void CAnalogObj::InitWindow(int length)
{
    // Longer windows are never analysed (see the record); do not hold memory for them.
    constexpr int kLongestWindow = 1 << 16;
    m_nWindowLength = length > 0 && length <= kLongestWindow ? length : 0;
    m_bWindowFromRaw = false;
    m_arrWindow.RemoveAll();
}

void CAnalogObj::PushWindowSample(int raw)
{
    const int n = m_nWindowLength;
    if (n == 0)
        ThrowInvalidArg("empty analysis window");
    if (m_arrWindow.GetSize() != n)
        m_arrWindow.SetSize(n, 0);
    for (int i = 0; i + 1 < n; ++i)
        m_arrWindow.SetAt(i, m_arrWindow[i + 1]);
    m_arrWindow.SetAt(n - 1, raw);
}

CArray<int> CAnalogObj::GetWindow() const
{
    if (!m_bWindowFromRaw && m_arrWindow.GetSize() == m_nWindowLength)
        return m_arrWindow;
    CArray<int> window;
    window.SetSize(m_nWindowLength, 0);
    if (m_bWindowFromRaw) {
        const int n = m_arrRaw.GetSize();
        for (int i = 0; i < m_nWindowLength; ++i) {
            const int p = n - m_nWindowLength + i;
            if (p >= 0)
                window.SetAt(i, m_arrRaw[p]);
        }
    }
    return window;
}
