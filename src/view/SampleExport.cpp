#include "view/SampleExport.h"

#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "platform/FileReplacer.h"
#include "record/ComtradeAssay.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRowsPerProgress = 4096;

// A field quoted when it holds a separator, a quote or a line break.
std::string Field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

bool InRange(const CComtradeAssay& record, int position, const CSampleExport::Options& options)
{
    const std::int64_t sample = record.Timeline().GetSample(position);
    return sample >= options.fromSample && sample <= options.toSample;
}

// A record's times in microseconds from its first record: from the configuration's rates where it gives
// one, else from the time stamps in their unit. Time stamps that all fit 16 bits and fall back have wrapped
// at 65,536: each fall counts one more turn. Fastest read in order of positions.
class TimeColumn {
public:
    explicit TimeColumn(const CComtradeAssay& record) : m_record(record), m_timeline(record.Timeline())
    {
        m_bFromRates = record.HasConfiguredRate();
        for (int i = 0; i < m_timeline.GetCount() && m_bSixteenBit; ++i)
            m_bSixteenBit = m_timeline.GetTime(i) >= 0 && m_timeline.GetTime(i) <= 0xFFFF;
        for (int i = 1; i < m_timeline.GetCount() && !m_bStamped; ++i)
            m_bStamped = m_timeline.GetTime(i) != m_timeline.GetTime(0);
    }
    double At(int position)
    {
        if (m_bFromRates) {
            if (m_record.RateSegments().HasChanges())
                return m_record.RateSegments().SecondsAt(position) * 1e6;
            return static_cast<double>(m_timeline.GetSample(position) - m_timeline.GetSample(0)) * 1e6 / m_record.m_dSampRate;
        }
        if (!m_bStamped)
            return std::nan("");  // neither a rate nor time stamps
        if (position < m_nPosition)
            m_nPosition = 0, m_nTurns = 0;
        for (; m_nPosition < position; ++m_nPosition)
            if (m_bSixteenBit && m_timeline.GetTime(m_nPosition + 1) < m_timeline.GetTime(m_nPosition))
                ++m_nTurns;
        const std::int64_t stamps = m_timeline.GetTime(position) + m_nTurns * 65536 - m_timeline.GetTime(0);
        return static_cast<double>(stamps) * m_record.MicrosPerStamp();
    }

private:
    const CComtradeAssay& m_record;
    const CSampleTimeline& m_timeline;
    bool m_bFromRates = false;
    bool m_bSixteenBit = true;
    bool m_bStamped = false;
    int m_nPosition = 0;
    std::int64_t m_nTurns = 0;
};

// The row of data record position at the given time, with its line break.
std::string RowAt(const CComtradeAssay& record, int position, bool primary, double micros)
{
    std::string row = std::to_string(record.Timeline().GetSample(position)) + ',';
    if (!std::isnan(micros))
        row += CSampleExport::Number(micros);
    for (const CAnalogObj* ch : record.AnalogChannels()) {
        const double value = ch->GetA() * ch->GetRawValue(position) + ch->GetB();
        row += ',' + (std::isfinite(value) ? CSampleExport::Number(primary ? value * ch->GetRatio() : value) : std::string("--"));
    }
    for (const CDigitalObj* ch : record.DigitalChannels())
        row += ',' + std::to_string(ch->GetState(position));
    return row + "\n";
}

// The records a channel holds values for: a channel may hold fewer than the timeline after a short file.
int RecordCount(const CComtradeAssay& record)
{
    int count = record.Timeline().GetCount();
    for (const CAnalogObj* ch : record.AnalogChannels())
        count = std::min(count, ch->GetValueCount());
    for (const CDigitalObj* ch : record.DigitalChannels())
        count = std::min(count, ch->GetValueCount());
    return count;
}

}  // namespace

std::string CSampleExport::Number(double value)
{
    char buf[64];
    // A whole number is written whole: "300000", not "3e+05".
    const bool whole = std::fabs(value) < 1e17 && value == std::trunc(value);
    const std::to_chars_result r =
        whole ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed) : std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string CSampleExport::HeaderRow(const CComtradeAssay& record)
{
    std::string row = "Sample,Time (\xC2\xB5s)";
    for (const CAnalogObj* ch : record.AnalogChannels())
        row += ',' + Field(ch->GetUnit().empty() ? ch->GetName() : ch->GetName() + " [" + ch->GetUnit() + "]");
    for (const CDigitalObj* ch : record.DigitalChannels())
        row += ',' + Field(ch->GetName());
    return row + "\n";
}

double CSampleExport::MicrosAt(const CComtradeAssay& record, int position)
{
    return TimeColumn(record).At(position);
}

void CSampleExport::MicrosColumn(const CComtradeAssay& record, int count, double* out)
{
    TimeColumn column(record);
    for (int i = 0; i < count; ++i)
        out[i] = column.At(i);
}

std::string CSampleExport::Row(const CComtradeAssay& record, int position, bool primary)
{
    return RowAt(record, position, primary, MicrosAt(record, position));
}

int CSampleExport::CountRows(const CComtradeAssay& record, const Options& options)
{
    int rows = 0;
    const int count = RecordCount(record);
    for (int i = 0; i < count; ++i)
        rows += InRange(record, i, options) ? 1 : 0;
    return rows;
}

std::string CSampleExport::Text(const CComtradeAssay& record, const Options& options)
{
    std::string text = HeaderRow(record);
    const int count = RecordCount(record);
    TimeColumn times(record);
    for (int i = 0; i < count; ++i)
        if (InRange(record, i, options))
            text += RowAt(record, i, options.primary, times.At(i));
    return text;
}

CSampleExport::EResult CSampleExport::Write(const CComtradeAssay& record, const std::string& path,
                                            const Options& options, std::string& error, const ProgressFn& progress,
                                            const CWriteGuard& guard)
{
    CWriteGuard own = guard;
    own.Protect(record.m_fileDat.GetFilePath());
    own.Protect(record.m_fileHdr.GetFilePath());
    if (const std::string why = own.Refusal(path); !why.empty()) {
        error = "cannot write " + path + ": " + why;
        return EResult::Refused;
    }
    CFileReplacer file;
    if (!file.Open(path)) {
        error = file.Error();
        return EResult::Failed;
    }
    std::string chunk = HeaderRow(record);
    const int count = RecordCount(record);
    TimeColumn times(record);
    for (int i = 0; i < count; ++i) {
        if (InRange(record, i, options))
            chunk += RowAt(record, i, options.primary, times.At(i));
        if ((i + 1) % kRowsPerProgress == 0) {
            if (!file.Write(chunk)) {
                error = file.Error();
                return EResult::Failed;
            }
            chunk.clear();
            if (progress && !progress(static_cast<double>(i + 1) / count))
                return EResult::Cancelled;
        }
    }
    if (!file.Write(chunk) || !file.Commit()) {
        error = file.Error();
        return EResult::Failed;
    }
    if (progress)
        progress(1.0);
    return EResult::Written;
}

std::string CSampleExport::CursorTable(CComtradeAssay& record)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    std::vector<std::string> rows(channels.size());
    for (size_t c = 0; c < channels.size(); ++c)
        rows[c] = channels[c]->GetName() + '\t' + channels[c]->GetUnit();
    for (const int cursor : {1, 2}) {
        for (size_t c = 0; c < channels.size(); ++c) {
            CAnalogObj& ch = *channels[c];
            ch.UpdateCursorValues(cursor);
            const CCursorValue& value = ch.GetCursorValue(cursor);
            rows[c] += '\t' + value.m_strInstText + '\t' + value.m_strRmsText + '\t' + value.FundText();
        }
    }
    std::string text = "Channel\tUnit\tCursor 1 instantaneous\tCursor 1 RMS\tCursor 1 fundamental\t"
                       "Cursor 2 instantaneous\tCursor 2 RMS\tCursor 2 fundamental\n";
    for (const std::string& row : rows)
        text += row + '\n';
    return text;
}
