/*
 * Reads a line's impedances from comma-separated text and judges whether they can locate a fault;
 * Parse looks at the form alone, so Check must follow before the values are used.
 */
#include "power/LineData.h"

#include <charconv>
#include <cmath>
#include <vector>

std::string CLineData::Check() const
{
    for (const double v : {m_dR1, m_dX1, m_dR0, m_dX0, m_dKm})
        if (!std::isfinite(v))
            return "the line data hold a value that is not a number";
    // A line's resistance is never negative and its reactance is inductive.
    if (m_dR1 < 0.0 || m_dR0 < 0.0)
        return "the line data have a negative resistance";
    // K0 divides by Z1 and the locator by its reactance, so zero is refused along with NaN.
    if (!(m_dX1 > 0.0) || !(m_dX0 > 0.0))
        return "the line data need positive reactances X1 and X0";
    if (m_dKm < 0.0)
        return "the line length is negative";
    return "";
}

std::optional<CLineData> CLineData::Parse(const std::string& text)
{
    std::vector<double> values;
    size_t begin = 0;
    // The "<=" gives a trailing comma its empty last field, so "1,2,3,4," is refused and not read
    // as four numbers.
    while (begin <= text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos)
            end = text.size();
        double v = 0.0;
        const char* first = text.data() + begin;
        const char* last = text.data() + end;
        // from_chars takes no leading plus sign, so it is skipped here.
        if (first != last && *first == '+')
            ++first;
        const std::from_chars_result r = std::from_chars(first, last, v);
        // The number must fill the whole field: "1.5x" stops short of the end and is refused.
        if (first == last || r.ec != std::errc() || r.ptr != last)
            return std::nullopt;
        values.push_back(v);
        begin = end + 1;
    }
    if (values.size() != 4 && values.size() != 5)
        return std::nullopt;
    return CLineData(values[0], values[1], values[2], values[3], values.size() == 5 ? values[4] : 0.0);
}
