/*
 * Keeps calendar times whose fields are forced into range on entry, and measures the distance
 * between two of them. Parse splits text and hands the numbers to SetFields, which clamps them;
 * ToText writes them back day first. DiffSeconds turns both times into UTC seconds and subtracts.
 */
#include "record/ComtradeTime.h"

#include "platform/Format.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// Just under a minute at six decimals, so a clamped value never prints as 60.000000 in ToText.
constexpr double kMaxSeconds = 59.999999;

double ClampSeconds(double s)
{
    // std::clamp would let NaN through, and casting that to int later is undefined.
    if (std::isnan(s))
        return 0.0;
    return std::clamp(s, 0.0, kMaxSeconds);
}

}  // namespace

void CComtradeTime::Parse(std::string text)
{
    // Day comes first: "05/03/2012,14:07:09.5" fills the parts with 05, 03, 2012, 14, 07 and 09.5.
    // Text after a sixth separator is dropped.
    std::string parts[6];
    int part = 0;
    for (const char c : text) {
        if (c == '/' || c == ',' || c == ':')
            ++part;
        else if (part < 6)
            parts[part].push_back(c);
    }
    SetFields(TextToInt(parts[2]), TextToInt(parts[1]), TextToInt(parts[0]), TextToInt(parts[3]),
              TextToInt(parts[4]), TextToDouble(parts[5]));
}

void CComtradeTime::SetFields(int year, int month, int day, int hour, int minute, double seconds)
{
    m_nYear = std::clamp(year, 1970, 3000);
    m_nMonth = std::clamp(month, 1, 12);
    m_nDay = std::clamp(day, 1, 31);
    m_nHour = std::clamp(hour, 0, 23);
    m_nMinute = std::clamp(minute, 0, 59);
    m_dSecond = ClampSeconds(seconds);
}

std::string CComtradeTime::ToText() const
{
    return Format("%d-%d-%d, %d:%d:%.6f", m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_dSecond);
}

namespace {

// Whole seconds of the calendar time in UTC, so that neither the zone nor a daylight-saving change enters.
long long WholeSecondsUtc(const CComtradeTime& t)
{
    std::tm tm {};
    tm.tm_year = t.m_nYear - 1900;
    tm.tm_mon = t.m_nMonth - 1;
    tm.tm_mday = t.m_nDay;
    tm.tm_hour = t.m_nHour;
    tm.tm_min = t.m_nMinute;
    tm.tm_sec = static_cast<int>(std::trunc(t.m_dSecond));
    return static_cast<long long>(timegm(&tm));
}

}  // namespace

double DiffSeconds(const CComtradeTime& a, const CComtradeTime& b)
{
    // Whole seconds and fractions apart: a calendar value near 1e9 s would swallow the fraction's last digits.
    const double fa = a.m_dSecond - std::trunc(a.m_dSecond);
    const double fb = b.m_dSecond - std::trunc(b.m_dSecond);
    // 1.25 s against 0.75 s gives 1 - 0 plus 0.25 - 0.75, so 0.5.
    return static_cast<double>(WholeSecondsUtc(a) - WholeSecondsUtc(b)) + (fa - fb);
}
