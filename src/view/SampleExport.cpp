/*
 * Turns a record into comma-separated text, as one string or streamed to a file, and builds the
 * tab-separated cursor table. HeaderRow and Row walk the analog and then the status channels in
 * the same order, which keeps headings over their values. Counting, in-memory text and file output
 * share RecordCount and InRange, so they select the same records. Write gathers rows in a chunk,
 * flushes it at intervals to a temporary file that CTempFile removes on an early return, and
 * renames that file at the end.
 */
#include "view/SampleExport.h"

#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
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

// Counts records passed over, not rows selected, so progress and cancelling keep their pace when
// the range picks out few records.
constexpr int kRowsPerProgress = 4096;

// A field quoted when it holds a separator, a quote or a line break.
std::string Field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text) {
        // An inner quote is written twice: a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

bool InRange(const CComtradeAssay& record, int position, const CSampleExport::Options& options)
{
    // The limits are compared with the sample number in the timeline, not with the position.
    const std::int64_t sample = record.Timeline().GetSample(position);
    return sample >= options.fromSample && sample <= options.toSample;
}

bool HasTimeStamps(const CSampleTimeline& timeline)
{
    // One differing stamp is enough. With fewer than two records or equal stamps throughout the
    // answer is false, and MicrosAt turns to the sampling rate.
    for (int i = 1; i < timeline.GetCount(); ++i)
        if (timeline.GetTime(i) != timeline.GetTime(0))
            return true;
    return false;
}

// The records a channel holds values for: a channel may hold fewer than the timeline after a short file.
int RecordCount(const CComtradeAssay& record)
{
    // Cutting to the shortest channel keeps each position valid for all columns: a timeline of
    // 1000 with one channel of 950 values gives 950.
    int count = record.Timeline().GetCount();
    for (const CAnalogObj* ch : record.AnalogChannels())
        count = std::min(count, ch->GetValueCount());
    for (const CDigitalObj* ch : record.DigitalChannels())
        count = std::min(count, ch->GetValueCount());
    return count;
}

// Removes the temporary file unless it was renamed.
struct CTempFile {
    std::string path;
    int fd = -1;
    bool renamed = false;
    // Cleans up after a failed or cancelled Write. An fd of -1 means nothing is left to close, an
    // empty path that no file was created.
    ~CTempFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!path.empty() && !renamed)
            ::unlink(path.c_str());
    }
};

bool WriteAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take only part of the text, so p and left advance by what it accepted; a call
        // interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::string Failure(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}

}  // namespace

std::string CSampleExport::Number(double value)
{
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars sets no terminator, so r.ptr marks the end. The shortest form may have an exponent:
    // 1000000 comes out as 1e+06.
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
    const CSampleTimeline& timeline = record.Timeline();
    if (HasTimeStamps(timeline)) {
        const double mult = record.m_dTimeMult > 0 ? record.m_dTimeMult : 1.0;
        return static_cast<double>(timeline.GetTime(position) - timeline.GetTime(0)) * mult;
    }
    // Sample numbers 1 and 5 at a rate of 4000 give 4 * 1e6 / 4000 = 1000 microseconds.
    if (record.m_dSampRate > 0)
        return static_cast<double>(timeline.GetSample(position) - timeline.GetSample(0)) * 1e6 / record.m_dSampRate;
    return std::nan("");
}

std::string CSampleExport::Row(const CComtradeAssay& record, int position, bool primary)
{
    std::string row = std::to_string(record.Timeline().GetSample(position)) + ',';
    const double micros = MicrosAt(record, position);
    // An unknown time leaves its cell empty but keeps the comma, so the channel columns stay in
    // place.
    if (!std::isnan(micros))
        row += Number(micros);
    for (const CAnalogObj* ch : record.AnalogChannels()) {
        // With a 0.5, raw 200, b 1 and ratio 100 the cell is 101, or 10100 on the primary side; a
        // result that is not finite becomes two dashes.
        const double value = ch->GetA() * ch->GetRawValue(position) + ch->GetB();
        row += ',' + (std::isfinite(value) ? Number(primary ? value * ch->GetRatio() : value) : std::string("--"));
    }
    for (const CDigitalObj* ch : record.DigitalChannels())
        row += ',' + std::to_string(ch->GetState(position));
    return row + "\n";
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
    for (int i = 0; i < count; ++i)
        if (InRange(record, i, options))
            text += Row(record, i, options.primary);
    return text;
}

CSampleExport::EResult CSampleExport::Write(const CComtradeAssay& record, const std::string& path,
                                            const Options& options, std::string& error, const ProgressFn& progress)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        error = "cannot write " + path + ": no file name";
        return EResult::Failed;
    }
    CTempFile temp;
    // For /data/out.csv the pattern is /data/.out.csv.XXXXXX, whose X's mkstemp replaces in place.
    // The same directory keeps both names on one file system, which rename needs.
    std::string pattern = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." + name + ".XXXXXX";
    temp.fd = ::mkstemp(pattern.data());
    if (temp.fd < 0) {
        error = Failure(path, errno);
        return EResult::Failed;
    }
    temp.path = pattern;
    // The new file takes the old one's permissions, or those a new file would get.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives
        // mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(temp.fd, mode);

    std::string chunk = HeaderRow(record);
    const int count = RecordCount(record);
    for (int i = 0; i < count; ++i) {
        if (InRange(record, i, options))
            chunk += Row(record, i, options.primary);
        if ((i + 1) % kRowsPerProgress == 0) {
            if (!WriteAll(temp.fd, chunk)) {
                error = Failure(path, errno);
                return EResult::Failed;
            }
            chunk.clear();
            if (progress && !progress(static_cast<double>(i + 1) / count))
                return EResult::Cancelled;
        }
    }
    // Writes the last rows and forces them to disk before the rename, so the final name does not
    // come to stand for unwritten data.
    if (!WriteAll(temp.fd, chunk) || ::fsync(temp.fd) != 0) {
        error = Failure(path, errno);
        return EResult::Failed;
    }
    const int fd = temp.fd;
    // Given up before close, so that the destructor does not close the descriptor a second time,
    // even when close fails.
    temp.fd = -1;
    if (::close(fd) != 0) {
        error = Failure(path, errno);
        return EResult::Failed;
    }
    if (::rename(temp.path.c_str(), path.c_str()) != 0) {
        error = Failure(path, errno);
        return EResult::Failed;
    }
    temp.renamed = true;
    // The file is already in place, so the answer to this last call is ignored.
    if (progress)
        progress(1.0);
    return EResult::Written;
}

std::string CSampleExport::CursorTable(CComtradeAssay& record, int restoreCursor)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    std::vector<std::string> rows(channels.size());
    for (size_t c = 0; c < channels.size(); ++c)
        rows[c] = channels[c]->GetName() + '\t' + channels[c]->GetUnit();
    for (const int cursor : {1, 2}) {
        for (size_t c = 0; c < channels.size(); ++c) {
            CAnalogObj& ch = *channels[c];
            // Overwrites the channel's texts, so they are copied into rows before the next cursor
            // is evaluated; this is also why the record is not const.
            ch.UpdateCursorValues(cursor);
            const std::string fund = ch.m_arrHarmText.IsEmpty() ? std::string() : ch.m_arrHarmText[0];
            rows[c] += '\t' + ch.m_strInstText + '\t' + ch.m_strRmsText + '\t' + fund;
        }
    }
    for (CAnalogObj* ch : channels) {
        ch->UpdateCursorValues(restoreCursor);
        ch->UpdateHarmonicPercent(restoreCursor);
    }
    std::string text = "Channel\tUnit\tCursor 1 instantaneous\tCursor 1 RMS\tCursor 1 fundamental\t"
                       "Cursor 2 instantaneous\tCursor 2 RMS\tCursor 2 fundamental\n";
    for (const std::string& row : rows)
        text += row + '\n';
    return text;
}
