/*
 * Turns the integer a load returned into words for a user: a fixed table gives the code's meaning,
 * and a place names the file, line and field. Describe starts from the failure the record noted;
 * only when that has no place does it work one out for a few codes, scanning the data file again
 * where one of its lines is at fault. Both ways fill the same fields, which PlaceText puts into a
 * sentence.
 */
#include "record/LoadError.h"

#include "platform/File.h"
#include "platform/MappedFile.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr long long kMaxSampleNumber = 9999999999LL;

struct SMeaning {
    int code;
    const char* text;
};

// The viewer's loader's own failure (an exception in the load); the record never returns it.
constexpr int kLoaderFailed = -3;

// Meaning returns the first entry whose code matches and KnownCodes lists the codes in this order,
// so one entry here serves both.
constexpr SMeaning kMeanings[] = {
    {1, "the configuration file is empty, or longer than 64 MiB"},
    {2, "the configuration file has no line"},
    {3, "the configuration has no second line, the channel counts"},
    {4, "an analog channel line has neither 10 nor 13 fields (13 from revision 1999 on)"},
    {5, "the channel count line does not have exactly three fields"},
    {6, "the total channel count is not a number"},
    {7, "the count of analog channels is not a number ending in A"},
    {8, "the count of status channels is not a number ending in D"},
    {17, "a status channel line is missing, or its normal state is neither 0 nor 1"},
    {18, "the line frequency is missing or not a number"},
    {19, "the number of sampling rates is missing or not a number"},
    {20, "the sampling rate line is missing, or its rate is not a number"},
    {21, "the last sample number of the rate line is not a number"},
    {22, "the time of the first sample is missing"},
    {23, "the trigger time is missing"},
    {24, "the data file type is missing, or not ASCII or BINARY"},
    {25, "the time multiplier is missing or not a number"},
    {28, "the data file is missing, empty or cannot be read"},
    {34, "a data line's sample number is not within 0 to 9999999999, or the line holds too few values"},
    {35, "a data line's time stamp is not within 0 to 9999999999"},
    {CComtradeAssay::kLoadCancelled, "the load was cancelled"},
    {CComtradeAssay::kCannotOpen, "the file cannot be opened for reading"},
    {kLoaderFailed, "the load stopped at an unexpected error"},
    {CComtradeAssay::kOutOfMemory, "there is not enough memory to load the record"},
    {CComtradeAssay::kDataChanged, "the data file changed while it was read"},
};

std::string CutLine(std::string_view text)
{
    if (text.size() <= CLoadError::kMaxLineBytes)
        return std::string(text);
    // The byte at end is the first one dropped. While it is a UTF-8 continuation byte the cut
    // moves back, so that no character is split: with a three-byte character at offsets 159 to
    // 161, end goes from 160 to 159 and the whole character is left out.
    std::size_t end = CLoadError::kMaxLineBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "...";
}

// The field at [p, end) up to its comma, read as the C library reads a 64-bit integer (it saturates).
long long LeadingNumber(const char* p, const char* end)
{
    // strtoll needs a terminating zero, which the mapped bytes do not have, so the field is copied
    // first. A field without digits reads as 0 and passes the range check; one too large for 64
    // bits saturates and fails it.
    const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
    const std::string field(p, comma != nullptr ? comma : end);
    errno = 0;
    return std::strtoll(field.c_str(), nullptr, 10);
}

// Stops at cap, so a long line is read only as far as the comparison needs.
std::size_t FieldCount(const char* p, const char* end, std::size_t cap)
{
    std::size_t fields = 1;
    for (; p < end && fields < cap; ++p)
        fields += *p == ',' ? 1 : 0;
    return fields;
}

}  // namespace

std::string CLoadError::Meaning(int code)
{
    for (const SMeaning& m : kMeanings)
        if (m.code == code)
            return m.text;
    return "";
}

const std::vector<int>& CLoadError::KnownCodes()
{
    static const std::vector<int> codes = [] {
        std::vector<int> all;
        for (const SMeaning& m : kMeanings)
            all.push_back(m.code);
        return all;
    }();
    return codes;
}

void CLoadError::SetPlace(EFile file, long long line, std::optional<std::string_view> text, std::string field)
{
    m_eFile = file;
    m_nLine = line;
    // Tells a line that exists but is empty from one the file does not have; both leave the text
    // empty.
    m_bLineFound = text.has_value();
    m_strLineText = text ? CutLine(*text) : std::string();
    m_strField = std::move(field);
}

std::string CLoadError::PlaceText() const
{
    if (!HasPlace())
        return "";
    const std::string file = m_eFile == EFile::Config ? "the configuration" : "the data file";
    std::string text;
    if (m_nLine <= 0)
        text = file;
    else if (!m_bLineFound)
        text = "line " + std::to_string(m_nLine) + " of " + file + ": missing";
    else
        text = "line " + std::to_string(m_nLine) + " of " + file + ": '" + m_strLineText + "'";
    if (!m_strField.empty())
        text += " (" + m_strField + ")";
    return text;
}

CLoadError CLoadError::Describe(const CComtradeAssay& record, int code)
{
    CLoadError error;
    // The noted failure counts only when it has this same code; otherwise the place of a different
    // failure would be shown with it.
    if (record.LastLoadFailure().m_nCode == code && code != 0)
        error = record.LastLoadFailure();
    error.m_nCode = code;
    if (error.HasPlace())
        return error;
    if (code == 28)
        error.SetPlace(EFile::Data, 0, std::nullopt, record.m_fileDat.IsOpen() ? "no samples in it" : "not found beside the configuration");
    else if (code == 34 || code == 35)
        error.LocateDataLine(record);
    else if (code == 1)
        error.SetPlace(EFile::Config, 0, std::nullopt, "longer than 64 MiB");
    return error;
}

// Leaves the error without a place when the data file is not open, cannot be mapped or has no line
// at fault; Describe then returns the code alone.
void CLoadError::LocateDataLine(const CComtradeAssay& record)
{
    if (!record.m_fileDat.IsOpen())
        return;
    CMappedFile mapping;
    if (!mapping.Map(record.m_fileDat))
        return;
    const char* const data = mapping.Data();
    const std::size_t size = mapping.Size();
    // The sample number and the time stamp, plus one value per channel: 3 analog and 2 status
    // channels need 7 fields. A negative count is raised to 0, since cast to an unsigned size it
    // would become huge.
    const std::size_t needed = 2 + static_cast<std::size_t>(std::max(0, record.m_nAnalogCh)) +
                               static_cast<std::size_t>(std::max(0, record.m_nDigitalCh));
    long long number = 0;
    // Text after the last line feed is not read, and an empty line carries no record.
    for (const char *line = data, *nl; line < data + size; line = nl + 1) {
        nl = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(data + size - line)));
        if (nl == nullptr)
            return;
        // Counted before empty lines are skipped, so that the number matches the line in the file.
        ++number;
        const char* lineEnd = nl;
        if (std::memchr(line, '\r', static_cast<std::size_t>(lineEnd - line)) != nullptr)
            --lineEnd;
        if (lineEnd == line)
            continue;
        std::string field;
        const long long sample = LeadingNumber(line, lineEnd);
        const std::size_t fields = FieldCount(line, lineEnd, needed);
        if (sample < 0 || sample > kMaxSampleNumber) {
            field = "sample number (field 1)";
        } else if (fields >= 2) {
            // Two fields mean there is a comma, so memchr cannot return null here.
            const char* second = static_cast<const char*>(std::memchr(line, ',', static_cast<std::size_t>(lineEnd - line))) + 1;
            const long long time = LeadingNumber(second, lineEnd);
            if (time < 0 || time > kMaxSampleNumber)
                field = "time stamp (field 2)";
        }
        // A line is reported as short only when its numbers are in range, so the leftmost fault is
        // the one named.
        if (field.empty() && fields < needed)
            field = std::to_string(fields) + " of the " + std::to_string(needed) + " fields the channels need";
        if (field.empty())
            continue;
        SetPlace(EFile::Data, number, std::string_view(line, static_cast<std::size_t>(lineEnd - line)), field);
        return;
    }
}
