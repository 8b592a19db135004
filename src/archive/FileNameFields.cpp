/*
 * Takes a record's file name apart into its comma-separated fields and accepts it only when the
 * date, time and time code are plausible. Parse drops the extension, splits the rest, turns the
 * first two fields into ISO 8601 text and keeps the others as written. One bad field rejects the
 * whole name, so a result is never partly filled. For example, "230914,101502123,+2,North
 * Yard,DFR7,Grid Co.cfg" gives 2023-09-14, 10:15:02.123 and the company "Grid Co".
 */
#include "archive/FileNameFields.h"

#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// Empty fields are kept, so positions stay fixed: "a,,b" gives three fields, and an empty text
// gives one empty field.
std::vector<std::string> SplitCommas(std::string_view text)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t comma; (comma = text.find(',', from)) != std::string_view::npos; from = comma + 1)
        fields.emplace_back(text.substr(from, comma - from));
    fields.emplace_back(text.substr(from));
    return fields;
}

bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Expects digits only and does not guard against overflow; the callers pass at most four digits.
int Number(std::string_view digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// YYMMDD or YYYYMMDD.
std::optional<std::string> IsoDate(std::string_view text)
{
    if (!AllDigits(text) || (text.size() != 6 && text.size() != 8))
        return std::nullopt;
    // Month and day take the last four digits, which leaves two or four for the year.
    const std::size_t yearDigits = text.size() - 4;
    int year = Number(text.substr(0, yearDigits));
    // The century turns at 70: 70 becomes 1970 and 69 becomes 2069.
    if (yearDigits == 2)
        year += year >= 70 ? 1900 : 2000;
    const int month = Number(text.substr(yearDigits, 2));
    const int day = Number(text.substr(yearDigits + 2, 2));
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be in range before it indexes kDays below.
    if (month < 1 || month > 12 || day < 1)
        return std::nullopt;
    // 29 February passes for 2024 and 2000 but not for 2023 or 1900.
    if (day > kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0))
        return std::nullopt;
    char iso[40];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
    return std::string(iso);
}

// HHMMSS followed by the fraction of the second, its digits with or without a point before them.
std::optional<std::string> IsoTime(std::string_view text)
{
    if (text.size() < 6 || !AllDigits(text.substr(0, 6)))
        return std::nullopt;
    std::string_view fraction = text.substr(6);
    // "101502123" and "101502.123" both give 10:15:02.123; a point with nothing after it is
    // accepted and dropped.
    if (!fraction.empty() && fraction.front() == '.')
        fraction.remove_prefix(1);
    if (!fraction.empty() && !AllDigits(fraction))
        return std::nullopt;
    const int hour = Number(text.substr(0, 2));
    const int minute = Number(text.substr(2, 2));
    const int second = Number(text.substr(4, 2));
    // Second 60 is let through for a leap second.
    if (hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::string iso = std::string(text.substr(0, 2)) + ":" + std::string(text.substr(2, 2)) + ":" +
                      std::string(text.substr(4, 2));
    if (!fraction.empty())
        iso += "." + std::string(fraction);
    return iso;
}

// An offset from UTC in hours, with an optional sign, minutes after an "h" and a trailing letter
// (-5, +5h30, 10t, 0).
bool IsTimeCode(std::string_view text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    // An "h" at the end is not dropped as a zone letter, so "5h" goes on to fail for want of
    // minutes, while "10t" becomes "10".
    if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.back())) && text.back() != 'h')
        text.remove_suffix(1);
    const std::size_t h = text.find('h');
    // Without an "h" the position is npos and the whole text is the hours.
    const std::string_view hours = text.substr(0, h);
    // The length is checked before Number runs, so a long run of digits cannot overflow it.
    if (!AllDigits(hours) || hours.size() > 2 || Number(hours) > 14)
        return false;
    if (h == std::string_view::npos)
        return true;
    const std::string_view minutes = text.substr(h + 1);
    return minutes.size() == 2 && AllDigits(minutes) && Number(minutes) < 60;
}

std::string_view WithoutExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return name;
    // Only a record's own extension: a fraction of the start time holds no dot after the time code.
    const std::string_view ext = name.substr(dot + 1);
    // A comma after the last dot means the dot belongs to an earlier field:
    // "230914,101502.123,+2,Yard,Dev,Co" has no extension and stays whole.
    return ext.find(',') == std::string_view::npos ? name.substr(0, dot) : name;
}

}  // namespace

std::optional<CFileNameFields> CFileNameFields::Parse(const std::string& fileName)
{
    const std::vector<std::string> fields = SplitCommas(WithoutExtension(fileName));
    if (fields.size() < 6)
        return std::nullopt;
    const std::optional<std::string> date = IsoDate(fields[0]);
    const std::optional<std::string> time = IsoTime(fields[1]);
    if (!date || !time || !IsTimeCode(fields[2]))
        return std::nullopt;
    // Station, device and company have to be present; empty user fields are allowed.
    for (int i = 3; i < 6; ++i)
        if (fields[i].empty())
            return std::nullopt;
    CFileNameFields result;
    result.date = *date;
    result.time = *time;
    result.timeCode = fields[2];
    result.station = fields[3];
    result.device = fields[4];
    result.company = fields[5];
    // Puts back the commas the split removed, so user fields "a" and "b" are stored as "a,b".
    for (std::size_t i = 6; i < fields.size(); ++i)
        result.user += (i > 6 ? "," : "") + fields[i];
    return result;
}
