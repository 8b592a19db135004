/*
 * Turns a record into comma-separated text, either in memory or in a file, and builds a
 * tab-separated table of cursor values. The text and file exports walk the same positions, test
 * each against the sample range and format the accepted ones with one shared row function, so both
 * give the same rows. The file export adds a refusal check, writing in chunks, progress and
 * cancelling, and replaces the target only after the last chunk is written.
 */
#include "view/SampleExport.h"

#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "platform/FileReplacer.h"
#include "record/ComtradeAssay.h"
#include "record/RecordTimes.h"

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
    // Plain text passes through unchanged; otherwise the whole field is quoted and inner quotes
    // are doubled, so A "x",B becomes "A ""x"",B".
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
    // Compares the sample number stored in the record, not the position, and both ends count. Each
    // record is tested by itself, so the selection doesn't depend on the numbers ascending.
    const std::int64_t sample = record.Timeline().GetSample(position);
    return sample >= options.fromSample && sample <= options.toSample;
}

// The row of data record position at the given time, with its line break.
std::string RowAt(const CComtradeAssay& record, int position, bool primary, double micros)
{
    std::string row = std::to_string(record.Timeline().GetSample(position)) + ',';
    // A NaN time leaves the field empty but its comma is already there, so later columns stay
    // under their headings.
    if (!std::isnan(micros))
        row += CSampleExport::Number(micros);
    for (const CAnalogObj* ch : record.AnalogChannels()) {
        // With a = 0.5, raw = 10 and b = 1 the value is 6, and a ratio of 100 makes it 600 on the
        // primary side.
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
    // The shortest channel, analog or digital, limits every row, so no channel is read past its
    // values.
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
    // The two escaped bytes are the micro sign in UTF-8.
    std::string row = "Sample,Time (\xC2\xB5s)";
    for (const CAnalogObj* ch : record.AnalogChannels())
        row += ',' + Field(ch->GetUnit().empty() ? ch->GetName() : ch->GetName() + " [" + ch->GetUnit() + "]");
    for (const CDigitalObj* ch : record.DigitalChannels())
        row += ',' + Field(ch->GetName());
    return row + "\n";
}

double CSampleExport::MicrosAt(const CComtradeAssay& record, int position)
{
    // Sets up a new CRecordTimes on each call; loops over many positions keep one instance instead
    // and ask it in ascending order.
    return CRecordTimes(record).MicrosAt(position);
}

void CSampleExport::MicrosColumn(const CComtradeAssay& record, int count, double* out)
{
    CRecordTimes times(record);
    for (int i = 0; i < count; ++i)
        out[i] = times.MicrosAt(i);
}

std::string CSampleExport::Row(const CComtradeAssay& record, int position, bool primary)
{
    return RowAt(record, position, primary, MicrosAt(record, position));
}

int CSampleExport::CountRows(const CComtradeAssay& record, const Options& options)
{
    int rows = 0;
    // Uses the same limit and range test as the exports, so the result equals their data rows,
    // without the heading.
    const int count = RecordCount(record);
    for (int i = 0; i < count; ++i)
        rows += InRange(record, i, options) ? 1 : 0;
    return rows;
}

std::string CSampleExport::Text(const CComtradeAssay& record, const Options& options)
{
    std::string text = HeaderRow(record);
    const int count = RecordCount(record);
    CRecordTimes times(record);
    for (int i = 0; i < count; ++i)
        if (InRange(record, i, options))
            text += RowAt(record, i, options.primary, times.MicrosAt(i));
    return text;
}

CSampleExport::EResult CSampleExport::Write(const CComtradeAssay& record, const std::string& path,
                                            const Options& options, std::string& error, const ProgressFn& progress,
                                            const CWriteGuard& guard)
{
    // The caller's guard is const, so a copy takes on this record's own files; they are protected
    // even with the default guard. The check comes before the file is opened.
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
    CRecordTimes times(record);
    for (int i = 0; i < count; ++i) {
        if (InRange(record, i, options))
            chunk += RowAt(record, i, options.primary, times.MicrosAt(i));
        // Counts records passed, not rows selected, so progress and cancelling also work across a
        // stretch outside the range. With 10,000 records this runs at 4,096 and 8,192, reporting
        // 0.4096 and 0.8192.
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
    // Writes what is left since the last full chunk, or just the heading for an empty record, and
    // then commits.
    if (!file.Write(chunk) || !file.Commit()) {
        error = file.Error();
        return EResult::Failed;
    }
    // The file is already in place, so the answer to this last call can't cancel anything.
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
    // The cursor is the outer loop because cells are appended: each row gets its three cursor 1
    // texts before those of cursor 2, matching the heading. The update must precede the read,
    // which takes the values for that cursor.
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
