#include "record/DataDecoder.h"

#include "record/ComtradeAssay.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "model/HarmonicTables.h"
#include "platform/File.h"
#include "platform/MemoryBudget.h"
#include "platform/ParallelRunner.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kMaxSampleNumber = 9999999999LL;
// Work is split so that one piece takes a millisecond or so: cancel stays prompt, progress smooth, and
// the bytes held at once (a piece per thread) few.
constexpr std::size_t kAsciiChunkBytes = std::size_t{1} << 20;
constexpr std::size_t kBinaryChunkBytes = std::size_t{512} << 10;
// The window read at a time where the reading looks for a line feed, or counts them.
constexpr std::size_t kScanWindow = std::size_t{1} << 20;
constexpr std::size_t kProbeWindow = std::size_t{4} << 10;
// Of the ASCII reading, the share of counting the records before they are parsed.
constexpr double kCountShare = 0.15;

using Piece = CSampleTimeline::Piece;
// No line noted.
constexpr std::size_t kNoLine = std::numeric_limits<std::size_t>::max();

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The C library's 64-bit conversion of the field at p, which ends at the first comma before end: leading
// white space and a sign, digits up to the first other character, saturating. *next is the field's comma,
// or null when it is the line's last field.
std::int64_t LeadingInt64(const char* p, const char* end, const char** next, bool* runsOn = nullptr)
{
    while (p < end && IsCSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t v = 0;
    bool overflow = false;
    // Up to 18 digits cannot overflow; only longer numbers pay for the check.
    const char* plain = p + std::min<std::ptrdiff_t>(end - p, 18);
    for (; p < plain && *p >= '0' && *p <= '9'; ++p)
        v = v * 10 + static_cast<unsigned>(*p - '0');
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            overflow = true;
        else
            v = v * 10 + d;
    }
    if (runsOn != nullptr)
        *runsOn = p < end && (*p == '.' || *p == 'e' || *p == 'E');
    // White space, signs and digits are never commas, so the field's comma is at p or after it.
    *next = p < end && *p == ',' ? p : static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (overflow || v > kMax + 1)
            return std::numeric_limits<std::int64_t>::min();
        return v == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
    }
    if (overflow || v > kMax)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(v);
}

// The low 32 bits, as the reader keeps them.
int Low32(std::int64_t v)
{
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Calls fn(line, lineEnd) for every line of [begin, end) that carries a record, until fn returns false;
// end follows a line feed. A line with a carriage return loses its last character; empty lines carry none.
template <class Fn>
void ForEachRecordLine(const char* begin, const char* end, Fn&& fn)
{
    for (const char *line = begin, *nl; line < end; line = nl + 1) {
        nl = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        if (nl == nullptr)
            return;
        const char* lineEnd = nl;
        if (std::memchr(line, '\r', static_cast<std::size_t>(lineEnd - line)) != nullptr)
            --lineEnd;
        if (lineEnd != line && !fn(line, lineEnd))
            return;
    }
}

// A buffer that is not cleared before it is read into.
class ReadBuffer {
public:
    char* Reserve(std::size_t length)
    {
        if (length > m_nCapacity) {
            m_bytes.reset(new char[length]);
            m_nCapacity = length;
        }
        return m_bytes.get();
    }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_nCapacity = 0;
};

}  // namespace

// The data's bytes: held in memory, or read range by range from an open file with pread (no mapping, so
// a file cut short by another program fails the reading instead of the process).
class CDataDecoder::Bytes {
public:
    Bytes(const char* data, std::size_t size) : m_data(data), m_nSize(size) {}
    Bytes(int fd, std::size_t size) : m_fd(fd), m_nSize(size) {}
    std::size_t Size() const { return m_nSize; }
    // [offset, offset + length) where it is held, else read into buffer; null when the file gave fewer
    // bytes (it changed while it was read) or could not be read.
    const char* Read(std::size_t offset, std::size_t length, ReadBuffer& buffer) const
    {
        if (m_data != nullptr)
            return m_data + offset;
        char* out = buffer.Reserve(std::max<std::size_t>(length, 1));  // not null, even for no bytes
        for (std::size_t done = 0; done < length;) {
            const ssize_t n = ::pread(m_fd, out + done, length - done, static_cast<off_t>(offset + done));
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            int none = 0;
            m_nFailure.compare_exchange_strong(none, n == 0 ? CComtradeAssay::kDataChanged : 28);
            return nullptr;
        }
        return out;
    }
    // 0 while every read gave its bytes, else the first failed read's code.
    int Failure() const { return m_nFailure.load(); }

private:
    const char* m_data = nullptr;
    int m_fd = -1;
    std::size_t m_nSize = 0;
    mutable std::atomic<int> m_nFailure{0};
};

namespace {

using Bytes = CDataDecoder::Bytes;

// The end of the last line feed in [0, size), or 0: text after it is not read. Searched in windows from
// the end, so that a file without line feeds is not held whole. Null when the bytes could not be read.
std::optional<std::size_t> EndOfLastLine(const Bytes& bytes)
{
    ReadBuffer buffer;
    for (std::size_t high = bytes.Size(); high > 0;) {
        const std::size_t low = high > kScanWindow ? high - kScanWindow : 0;
        const char* window = bytes.Read(low, high - low, buffer);
        if (window == nullptr)
            return std::nullopt;
        const void* feed = ::memrchr(window, '\n', high - low);
        if (feed != nullptr)
            return low + static_cast<std::size_t>(static_cast<const char*>(feed) - window) + 1;
        high = low;
    }
    return 0;
}

// The first position from pos on where a line starts (the start of the bytes or just after a line
// feed), or end; end follows a line feed. Null when the bytes could not be read.
std::optional<std::size_t> LineStartFrom(const Bytes& bytes, std::size_t end, std::size_t pos)
{
    if (pos == 0 || pos >= end)
        return std::min(pos, end);
    ReadBuffer buffer;
    // Lines are short as a rule: a small window first, wider ones for long lines.
    for (std::size_t from = pos - 1, window = kProbeWindow; from < end; from += window, window = std::min(2 * window, kScanWindow)) {
        const std::size_t length = std::min(window, end - from);
        const char* text = bytes.Read(from, length, buffer);
        if (text == nullptr)
            return std::nullopt;
        if (const void* feed = std::memchr(text, '\n', length); feed != nullptr)
            return from + static_cast<std::size_t>(static_cast<const char*>(feed) - text) + 1;
    }
    return end;
}

// The line feeds in [0, at). Null when the bytes could not be read.
std::optional<std::size_t> FeedsBefore(const Bytes& bytes, std::size_t at)
{
    ReadBuffer buffer;
    std::size_t feeds = 0;
    for (std::size_t from = 0; from < at; from += kScanWindow) {
        const std::size_t length = std::min(kScanWindow, at - from);
        const char* text = bytes.Read(from, length, buffer);
        if (text == nullptr)
            return std::nullopt;
        feeds += static_cast<std::size_t>(std::count(text, text + length, '\n'));
    }
    return feeds;
}

// Parses one record line into values[0, needed): 0, or the line's code. With negativeTime a time
// stamp below 0 is taken as it stands.
int ParseRecordLine(const char* line, const char* lineEnd, std::size_t needed, std::int64_t* values, bool negativeTime,
                    const char** starts = nullptr, bool* runsOn = nullptr)
{
    std::size_t fields = 0;
    for (const char* p = line; fields < needed;) {
        const char* comma = nullptr;
        if (starts != nullptr)
            starts[fields] = p;
        values[fields] = LeadingInt64(p, lineEnd, &comma, runsOn != nullptr ? runsOn + fields : nullptr);
        ++fields;
        if (fields == 1 && (values[0] < 0 || values[0] > kMaxSampleNumber))
            return 34;
        if (fields == 2 && ((values[1] < 0 && !(negativeTime && values[1] >= -kMaxSampleNumber)) || values[1] > kMaxSampleNumber))
            return 35;
        if (comma == nullptr)
            break;
        p = comma + 1;
    }
    // A line with fewer fields than the channels need is not read past its end.
    return fields < needed ? 34 : 0;
}

// Where the values of one channel go: the first non-null of the forms.
struct AnalogColumn {
    std::int16_t* narrow = nullptr;
    std::int32_t* wide = nullptr;
    float* real = nullptr;
};

// What a column of float samples held: its extremes (from 0) and how many were missing (NaN or infinite).
struct FloatRange {
    double low = 0.0;
    double high = 0.0;
    std::size_t missing = 0;
    void Take(float v)
    {
        if (!std::isfinite(v)) {
            ++missing;
            return;
        }
        low = std::min(low, static_cast<double>(v));
        high = std::max(high, static_cast<double>(v));
    }
    void Join(const FloatRange& other)
    {
        low = std::min(low, other.low);
        high = std::max(high, other.high);
        missing += other.missing;
    }
};
struct StateColumn {
    std::uint64_t* bits = nullptr;
    std::int8_t* narrow = nullptr;
    std::int32_t* wide = nullptr;
};

// The storage a channel's values need: 0 the narrowest form, 1 the next, 2 the 32-bit form.
int AnalogWidth(int v)
{
    return v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max() ? 2 : 0;
}
int StateWidth(int v)
{
    if (v == 0 || v == 1)
        return 0;
    return v < std::numeric_limits<std::int8_t>::min() || v > std::numeric_limits<std::int8_t>::max() ? 2 : 1;
}

struct AsciiColumns {
    std::vector<AnalogColumn> analog;
    std::vector<StateColumn> states;
    bool negativeTimes = false;  // the tolerant reading takes time stamps below 0
    bool realValues = false;     // analog values with fractions and exponents (FLOAT32 records)
};

// A field of decimal text as a float: leading blanks skipped, the number up to the field's end;
// an empty field or one that is not a number is missing (NaN).
float RealField(const char* p, const char* end)
{
    while (p < end && IsCSpace(*p))
        ++p;
    if (p < end && *p == '+')
        ++p;
    double v = std::numeric_limits<double>::quiet_NaN();
    const std::from_chars_result r = std::from_chars(p, end, v);
    if (r.ec == std::errc::result_out_of_range)
        return *p == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (r.ec != std::errc() || (r.ptr != end && *r.ptr != ',' && !IsCSpace(*r.ptr)))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(v);
}

// A field of decimal text as a double, NaN where it is not a number.
double ExactField(const char* p, const char* end)
{
    while (p < end && IsCSpace(*p))
        ++p;
    if (p < end && *p == '+')
        ++p;
    double v = std::numeric_limits<double>::quiet_NaN();
    const std::from_chars_result r = std::from_chars(p, end, v);
    return r.ec == std::errc() ? v : std::numeric_limits<double>::quiet_NaN();
}

// What one chunk of lines gave: its code (0 when every line was read), its records' numbers and times,
// and per channel the extremes (from 0, as a channel's range starts) and the width its values need.
struct AsciiChunk {
    int code = 0;
    CSampleTimeline::Piece piece;
    std::vector<int> low;
    std::vector<int> high;
    std::vector<int> analogWidth;
    std::vector<int> stateWidth;
    std::vector<std::size_t> fractions;       // per channel, integer values read from text with a fraction
    std::vector<std::size_t> firstFraction;   // the line of the first of them (kNoLine: none)
    std::size_t negativeTimes = 0;            // time stamps below 0 taken
    std::size_t firstNegativeTime = kNoLine;  // the line of the first of them
    std::vector<FloatRange> floats;           // per channel, with real values
};

// Parses the record lines of [begin, end), which lie at offset base of the data, into records first ..
// first + count - 1 of the columns.
AsciiChunk ParseAsciiChunk(const char* begin, const char* end, std::size_t base, std::size_t first, std::size_t count,
                           const AsciiColumns& columns)
{
    const size_t A = columns.analog.size();
    const size_t D = columns.states.size();
    AsciiChunk out;
    out.low.assign(A, 0);
    out.high.assign(A, 0);
    out.analogWidth.assign(A, 0);
    out.stateWidth.assign(D, 0);
    std::vector<std::int64_t> samples(count);
    std::vector<std::int64_t> times(count);
    std::vector<std::int64_t> values(2 + A + D);
    std::vector<std::uint64_t> word(D, 0);
    std::vector<const char*> starts(values.size());
    std::unique_ptr<bool[]> runsOn(new bool[values.size()]());
    out.floats.assign(A, FloatRange{});
    out.fractions.assign(A, 0);
    out.firstFraction.assign(A, kNoLine);
    // Words at the chunk's edges are shared with its neighbours, hence the atomic OR.
    auto flushBits = [&](std::size_t record) {
        for (size_t d = 0; d < D; ++d)
            if (columns.states[d].bits != nullptr) {
                CStateArray::OrWord(columns.states[d].bits, record / CStateArray::kWordBits, word[d]);
                word[d] = 0;
            }
    };
    std::size_t r = first;
    ForEachRecordLine(begin, end, [&](const char* line, const char* lineEnd) {
        // More lines than counted: the file changed since; nothing is written past the chunk's records.
        if (r == first + count) {
            out.code = CComtradeAssay::kDataChanged;
            return false;
        }
        out.code = ParseRecordLine(line, lineEnd, values.size(), values.data(), columns.negativeTimes, starts.data(),
                                   runsOn.get());
        if (out.code != 0)
            return false;
        if (values[1] < 0 && out.negativeTimes++ == 0)
            out.firstNegativeTime = base + static_cast<std::size_t>(line - begin);
        samples[r - first] = values[0];
        times[r - first] = values[1];
        auto fieldEnd = [&](size_t c) { return std::min(c + 3 < starts.size() ? starts[c + 3] - 1 : lineEnd, lineEnd); };
        for (size_t c = 0; c < A; ++c) {
            if (columns.analog[c].real != nullptr) {
                const float v = RealField(starts[2 + c], fieldEnd(c));
                columns.analog[c].real[r] = v;
                out.floats[c].Take(v);
                continue;
            }
            // A fraction that the integer reading drops is counted, so that it is not dropped unseen.
            if (runsOn[2 + c] && ExactField(starts[2 + c], fieldEnd(c)) != static_cast<double>(values[2 + c]) &&
                out.fractions[c]++ == 0)
                out.firstFraction[c] = base + static_cast<std::size_t>(line - begin);
            const int v = Low32(values[2 + c]);
            out.low[c] = std::min(out.low[c], v);
            out.high[c] = std::max(out.high[c], v);
            out.analogWidth[c] = std::max(out.analogWidth[c], AnalogWidth(v));
            if (columns.analog[c].narrow != nullptr)
                columns.analog[c].narrow[r] = static_cast<std::int16_t>(v);
            else
                columns.analog[c].wide[r] = v;
        }
        for (size_t d = 0; d < D; ++d) {
            const int v = Low32(values[2 + A + d]);
            out.stateWidth[d] = std::max(out.stateWidth[d], StateWidth(v));
            const StateColumn& col = columns.states[d];
            if (col.bits != nullptr)
                word[d] |= static_cast<std::uint64_t>(v & 1) << (r % CStateArray::kWordBits);
            else if (col.narrow != nullptr)
                col.narrow[r] = static_cast<std::int8_t>(v);
            else
                col.wide[r] = v;
        }
        if (++r % CStateArray::kWordBits == 0)
            flushBits(r - 1);
        return true;
    });
    if (r % CStateArray::kWordBits != 0)
        flushBits(r);
    if (out.code == 0 && r != first + count)
        out.code = CComtradeAssay::kDataChanged;  // fewer lines than counted: the file changed since
    if (out.code == 0)
        out.piece = CSampleTimeline::MakePiece(samples.data(), times.data(), count);
    return out;
}

// The text after the last line feed with one added, when it holds more than blanks and end-of-file marks
// and is short enough to be copied (a file without line feeds is not one record).
constexpr std::size_t kMaxTailBytes = std::size_t{16} << 20;
std::string UnterminatedTail(const char* begin, const char* end)
{
    const std::size_t size = static_cast<std::size_t>(end - begin);
    if (size > kMaxTailBytes || std::all_of(begin, end, [](char c) { return IsCSpace(c) || c == '\x1A' || c == '\0'; }))
        return std::string();
    std::string tail(begin, end);
    tail += '\n';
    return tail;
}

// The ranges of float channels, and one repair per channel that holds values that are not numbers.
void ApplyFloatRanges(const std::vector<CAnalogObj*>& analog, const std::vector<CObjGroup*>& groups,
                      const std::vector<FloatRange>& floats, CRepairList& repairs)
{
    for (size_t c = 0; c < analog.size(); ++c) {
        for (const double v : {floats[c].low, floats[c].high}) {
            analog[c]->UpdateRawValueRange(v);
            groups[c]->UpdateRawValueRange(v);
        }
        for (const int v : {analog[c]->GetRawMin(), analog[c]->GetRawMax()})
            groups[c]->UpdateRawRange(v, false);
        if (floats[c].missing != 0)
            repairs.Add(0, "data: " + std::to_string(floats[c].missing) + " values not numbers in channel " + analog[c]->GetName(),
                        "NaN", "shown as gaps");
    }
}

// Turns a channel's integer samples equal to the missing-value mark into missing float samples, when
// the channel holds the mark and every other value is exact as a float: their range and how many.
std::optional<FloatRange> MarkMissing(CAnalogObj& ch, std::int64_t mark)
{
    const int n = ch.GetValueCount();
    std::size_t marks = 0;
    constexpr std::int64_t kExact = std::int64_t{1} << 24;
    for (int i = 0; i < n; ++i) {
        const int v = ch.GetRaw(i);
        if (v == mark)
            ++marks;
        else if (v > kExact || v < -kExact)
            return std::nullopt;  // not exact as a float: left as read
    }
    if (marks == 0)
        return std::nullopt;
    std::vector<float> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int v = ch.GetRaw(i);
        values[static_cast<size_t>(i)] = v == mark ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v);
    }
    float* out = ch.ResizeFloatSamples(values.size());
    FloatRange range;
    for (size_t i = 0; i < values.size(); ++i) {
        out[i] = values[i];
        range.Take(values[i]);
    }
    return range;
}

}  // namespace

CDataDecoder::CDataDecoder(CComtradeAssay& record, Settings settings) : m_record(record), m_settings(std::move(settings)) {}

bool CDataDecoder::ReportProgress(double fraction) const
{
    return !m_settings.progress || m_settings.progress(std::clamp(fraction, 0.0, 1.0));
}

CDataDecoder::ChannelMap CDataDecoder::MapChannels() const
{
    ChannelMap map;
    m_record.ForEachObject(EGroupFilter::Channels, [&map](CObjGroup& group, CObj& object) {
        if (group.m_nKind == kKindDigital) {
            map.digital.push_back(static_cast<CDigitalObj*>(&object));
        } else if (group.m_nKind != kKindCalculated) {
            map.analog.push_back(static_cast<CAnalogObj*>(&object));
            map.analogGroup.push_back(&group);
        }
    });
    return map;
}

void CDataDecoder::EnsureStorageFits(std::size_t records, std::size_t analogBytes, std::size_t digital) const
{
    const std::optional<std::uint64_t> budget = m_settings.memoryBudget ? m_settings.memoryBudget : CMemoryBudget::Available();
    if (!budget)
        return;
    // The values and state bits alone, a floor of what the load holds: refused only when even they do not fit.
    const long double bytes = static_cast<long double>(records) * (static_cast<long double>(analogBytes) + static_cast<long double>(digital) / 8.0L);
    if (bytes > static_cast<long double>(*budget))
        throw std::bad_alloc();
}

std::int64_t CDataDecoder::MissingMark(const CAnalogObj& ch) const
{
    // Marks of missing values: the tolerant reading only, and only where the mark is no value of the channel.
    if (!m_record.m_bTolerantData || m_record.m_configExtras.dataType == EDataType::Float32)
        return kNoMissingMark;
    if (m_record.m_nFileType == 1)
        return m_record.m_configExtras.revision >= 1999 ? 99999 : kNoMissingMark;
    if (m_record.m_configExtras.dataType == EDataType::Binary32)
        return std::numeric_limits<std::int32_t>::min();
    return ch.GetMin() < 0 && ch.GetMin() > -32768 ? -32768 : kNoMissingMark;
}

void CDataDecoder::MarkMissingValues(const ChannelMap& map, std::vector<RawRange>& ranges)
{
    std::vector<CAnalogObj*> analog;
    std::vector<CObjGroup*> groups;
    std::vector<FloatRange> floats;
    for (size_t c = 0; c < map.analog.size(); ++c) {
        const std::int64_t mark = MissingMark(*map.analog[c]);
        if (mark == kNoMissingMark || map.analog[c]->IsFloat())
            continue;
        const std::optional<FloatRange> range = MarkMissing(*map.analog[c], mark);
        if (!range)
            continue;
        ranges[c] = RawRange{};
        ranges[c].Take(static_cast<int>(std::floor(range->low)));
        ranges[c].Take(static_cast<int>(std::ceil(range->high)));
        analog.push_back(map.analog[c]);
        groups.push_back(map.analogGroup[c]);
        floats.push_back(*range);
    }
    ApplyRawRanges(map, ranges);
    ApplyFloatRanges(analog, groups, floats, m_record.m_dataRepairs);
}

int CDataDecoder::DecodeAscii(const char* data, std::size_t size)
{
    return DecodeAscii(Bytes(data, size));
}

int CDataDecoder::ReadAscii(const CFile& file)
{
    const std::int64_t size = file.IsOpen() ? file.GetLength() : -1;
    return size < 0 ? 28 : DecodeAscii(Bytes(file.Handle(), static_cast<std::size_t>(size)));
}

int CDataDecoder::DecodeAscii(const Bytes& bytes)
{
    const std::size_t size = bytes.Size();
    m_record.m_nDatLen = static_cast<std::int64_t>(size);
    if (size == 0)
        return 28;
    if (!ReportProgress(0.0))
        return CComtradeAssay::kLoadCancelled;
    ChannelMap map = MapChannels();
    const size_t A = map.analog.size();
    const size_t D = map.digital.size();
    const std::size_t chunkBytes = m_settings.chunkBytes != 0 ? m_settings.chunkBytes : kAsciiChunkBytes;
    const std::optional<std::size_t> lastLineEnd = EndOfLastLine(bytes);
    if (!lastLineEnd)
        return bytes.Failure();
    const std::size_t end = *lastLineEnd;
    // The tolerant reading takes a last record that lacks its line feed, as a chunk of its own.
    std::string tail;
    if (m_record.m_bTolerantData && size - end <= kMaxTailBytes) {
        ReadBuffer buffer;
        const char* rest = bytes.Read(end, size - end, buffer);
        if (rest == nullptr)
            return bytes.Failure();
        tail = UnterminatedTail(rest, rest + (size - end));
    }
    // Chunk k holds the lines that start in [k, k + 1) * chunkBytes; each finds its own edges, so that no
    // thread holds the whole file.
    const size_t fileChunks = (end + chunkBytes - 1) / chunkBytes;
    const size_t chunks = fileChunks + (tail.empty() ? 0 : 1);
    std::vector<std::pair<std::size_t, std::size_t>> ranges(fileChunks);
    // The bytes of chunk k, read into buffer where they are not held; null when they could not be read.
    auto span = [&](size_t k, ReadBuffer& buffer) -> std::pair<const char*, const char*> {
        if (k == fileChunks)
            return {tail.data(), tail.data() + tail.size()};
        const std::size_t length = ranges[k].second - ranges[k].first;
        const char* begin = bytes.Read(ranges[k].first, length, buffer);
        return {begin, begin == nullptr ? nullptr : begin + length};
    };

    // Records are counted first, so that every chunk writes its values in place at its own offset.
    std::vector<std::size_t> first(chunks + 1, 0);
    // With a last record read apart, its line number: the file's line feeds, counted while each chunk is at hand.
    std::vector<std::size_t> feeds(tail.empty() ? 0 : fileChunks, 0);
    if (!RunParallel(
            chunks,
            [&](size_t k) {
                if (k < fileChunks) {
                    const std::optional<std::size_t> from = LineStartFrom(bytes, end, k * chunkBytes);
                    const std::optional<std::size_t> to = LineStartFrom(bytes, end, (k + 1) * chunkBytes);
                    if (!from || !to)
                        return;
                    ranges[k] = {*from, *to};
                }
                ReadBuffer buffer;
                const auto [begin, stop] = span(k, buffer);
                if (begin == nullptr)
                    return;
                std::size_t count = 0;
                ForEachRecordLine(begin, stop, [&](const char*, const char*) {
                    ++count;
                    return true;
                });
                first[k + 1] = count;
                if (k < feeds.size())
                    feeds[k] = static_cast<std::size_t>(std::count(begin, stop, '\n'));
            },
            [&](double share) { return ReportProgress(kCountShare * share); }))
        return bytes.Failure() != 0 ? bytes.Failure() : CComtradeAssay::kLoadCancelled;
    if (bytes.Failure() != 0)
        return bytes.Failure();
    if (!ReportProgress(kCountShare))
        return CComtradeAssay::kLoadCancelled;
    for (size_t k = 0; k < chunks; ++k)
        first[k + 1] += first[k];
    const std::size_t records = first[chunks];
    // Values start in their narrowest form.
    EnsureStorageFits(records, A * sizeof(std::int16_t), D);

    std::vector<AsciiChunk> results(chunks);
    std::vector<int> analogWidth(A, 0);
    std::vector<int> stateWidth(D, 0);
    const bool realValues = m_record.m_configExtras.dataType == EDataType::Float32;
    AsciiColumns columns{std::vector<AnalogColumn>(A), std::vector<StateColumn>(D), m_record.m_bTolerantData, realValues};
    double shown = kCountShare;

    // One pass over every chunk into columns of the given widths; a value too wide for its column is
    // noted (and the pass repeated with the wider columns).
    std::vector<bool> realChannel(A, realValues);
    auto parseAll = [&]() {
        for (size_t c = 0; c < A; ++c)
            if (realChannel[c])
                columns.analog[c] = AnalogColumn{nullptr, nullptr, map.analog[c]->ResizeFloatSamples(records)};
            else
                columns.analog[c] = analogWidth[c] == 0 ? AnalogColumn{map.analog[c]->ResizeNarrowSamples(records), nullptr}
                                                        : AnalogColumn{nullptr, map.analog[c]->ResizeWideSamples(records)};
        for (size_t d = 0; d < D; ++d) {
            StateColumn& col = columns.states[d];
            col = StateColumn{};
            if (stateWidth[d] == 0)
                col.bits = map.digital[d]->ResizeStateBits(records);
            else if (stateWidth[d] == 1)
                col.narrow = map.digital[d]->ResizeNarrowStates(records);
            else
                col.wide = map.digital[d]->ResizeWideStates(records);
        }
        const bool done = RunParallel(
            chunks,
            [&](size_t k) {
                ReadBuffer buffer;
                const auto [begin, stop] = span(k, buffer);
                if (begin == nullptr) {
                    results[k] = AsciiChunk{};
                    results[k].code = bytes.Failure();
                    return;
                }
                const std::size_t base = k < fileChunks ? ranges[k].first : end;
                results[k] = ParseAsciiChunk(begin, stop, base, first[k], first[k + 1] - first[k], columns);
            },
            [&](double share) {
                shown = std::max(shown, kCountShare + (1.0 - kCountShare) * share);
                return ReportProgress(shown);
            });
        return done;
    };
    // Why a pass stopped: a read that failed, else the progress handler.
    auto stopCode = [&bytes] { return bytes.Failure() != 0 ? bytes.Failure() : CComtradeAssay::kLoadCancelled; };
    // The line number and text of the record line that starts at offset at (from end on, in the tail).
    const long long tailLine = 1 + static_cast<long long>(std::accumulate(feeds.begin(), feeds.end(), std::size_t{0}));
    auto lineAt = [&](std::size_t at, long long& number, std::string& text) {
        if (at >= end) {
            number = tailLine;
            text = tail.substr(at - end, tail.find('\n', at - end) - (at - end));
        } else {
            const std::optional<std::size_t> feeds = FeedsBefore(bytes, at);
            const std::optional<std::size_t> next = LineStartFrom(bytes, end, at + 1);
            ReadBuffer buffer;
            const char* line = feeds && next ? bytes.Read(at, *next - 1 - at, buffer) : nullptr;
            if (line == nullptr)
                return false;
            number = 1 + static_cast<long long>(*feeds);
            text.assign(line, *next - 1 - at);
        }
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        return true;
    };

    // The first failing line in file order decides the code.
    auto firstCode = [&results] {
        for (const AsciiChunk& result : results)
            if (result.code != 0)
                return result.code;
        return 0;
    };
    if (!parseAll())
        return stopCode();
    if (const int code = firstCode(); code != 0)
        return code;
    bool wider = false;
    for (const AsciiChunk& result : results) {
        for (size_t c = 0; c < A; ++c)
            if (result.analogWidth[c] > analogWidth[c])
                analogWidth[c] = result.analogWidth[c], wider = true;
        for (size_t d = 0; d < D; ++d)
            if (result.stateWidth[d] > stateWidth[d])
                stateWidth[d] = result.stateWidth[d], wider = true;
    }
    // Rare: a value did not fit its column, so the columns are made wide enough and read again.
    if (wider && !parseAll())
        return stopCode();
    if (const int code = firstCode(); code != 0)
        return code;

    // Integer values written with fractions: the strict reading keeps its integers and counts them; the
    // tolerant one reads those channels again, exactly, as it reads float values.
    m_record.m_arrFractionCounts.assign(A, 0);
    bool exactAgain = false;
    for (size_t c = 0; c < A; ++c) {
        std::size_t firstLine = kNoLine;
        for (const AsciiChunk& result : results) {
            if (firstLine == kNoLine)
                firstLine = result.firstFraction[c];
            m_record.m_arrFractionCounts[c] += result.fractions[c];
        }
        if (m_record.m_arrFractionCounts[c] == 0 || !m_record.m_bTolerantData)
            continue;
        realChannel[c] = exactAgain = true;
        long long number = 0;
        std::string text;
        if (!lineAt(firstLine, number, text))
            return bytes.Failure();
        m_record.m_dataRepairs.Add(number,
                          "data: " + std::to_string(m_record.m_arrFractionCounts[c]) + " values with fractions in channel " +
                              map.analog[c]->GetName(),
                          text, "read exactly");
    }
    if (exactAgain && !parseAll())
        return stopCode();
    if (const int code = firstCode(); code != 0)
        return code;

    // One repair for every time stamp below 0 the chunks took: at the line of the first, with how many.
    std::size_t negativeTimes = 0;
    std::size_t firstNegative = kNoLine;
    for (const AsciiChunk& result : results) {
        if (firstNegative == kNoLine)
            firstNegative = result.firstNegativeTime;
        negativeTimes += result.negativeTimes;
    }
    if (negativeTimes != 0) {
        long long number = 0;
        std::string text;
        if (!lineAt(firstNegative, number, text))
            return bytes.Failure();
        m_record.m_dataRepairs.Add(number, "data: " + std::to_string(negativeTimes) + " time stamps below 0", text, "read as they stand");
    }
    if (!tail.empty())
        m_record.m_dataRepairs.Add(tailLine, "data: last record without a line end", tail.substr(0, tail.find_first_of("\r\n")),
                          "read as a record");
    std::vector<FloatRange> floats(A);
    for (const AsciiChunk& result : results)
        for (size_t c = 0; c < A; ++c)
            floats[c].Join(result.floats[c]);
    std::vector<RawRange> totals(A);
    std::vector<Piece> pieces;
    pieces.reserve(chunks);
    for (AsciiChunk& result : results) {
        for (size_t c = 0; c < A; ++c) {
            totals[c].Take(result.low[c]);
            totals[c].Take(result.high[c]);
        }
        pieces.push_back(std::move(result.piece));
    }
    results.clear();
    if (!ReportProgress(1.0))
        return CComtradeAssay::kLoadCancelled;
    m_pieces = std::move(pieces);
    if (realValues) {
        ApplyFloatRanges(map.analog, map.analogGroup, floats, m_record.m_dataRepairs);
        return 0;
    }
    MarkMissingValues(map, totals);
    std::vector<CAnalogObj*> exact;
    std::vector<CObjGroup*> exactGroups;
    std::vector<FloatRange> exactFloats;
    for (size_t c = 0; c < A; ++c)
        if (realChannel[c]) {
            exact.push_back(map.analog[c]);
            exactGroups.push_back(map.analogGroup[c]);
            exactFloats.push_back(floats[c]);
        }
    ApplyFloatRanges(exact, exactGroups, exactFloats, m_record.m_dataRepairs);
    return 0;
}

int CDataDecoder::DecodeBinary(const char* data, std::size_t size)
{
    return DecodeBinary(Bytes(data, size));
}

int CDataDecoder::ReadBinary(const CFile& file)
{
    const std::int64_t size = file.IsOpen() ? file.GetLength() : -1;
    return size < 0 ? 28 : DecodeBinary(Bytes(file.Handle(), static_cast<std::size_t>(size)));
}

int CDataDecoder::DecodeBinary(const Bytes& bytes)
{
    const std::size_t size = bytes.Size();
    m_record.m_nDatLen = static_cast<std::int64_t>(size);
    if (size == 0)
        return 28;
    if (!ReportProgress(0.0))
        return CComtradeAssay::kLoadCancelled;
    const ChannelMap map = MapChannels();
    const size_t A = map.analog.size();
    const size_t D = map.digital.size();
    const size_t W = 2 * ((D + 15) / 16);
    // BINARY32 and FLOAT32 hold each analog value in 4 bytes.
    const bool floatValues = m_record.m_configExtras.dataType == EDataType::Float32;
    const bool wideValues = floatValues || m_record.m_configExtras.dataType == EDataType::Binary32;
    const size_t V = wideValues ? 4 : 2;
    const size_t R = 8 + V * A + W;
    // A partial record at the end is ignored.
    const size_t records = size / R;
    size_t valueBytes = 0;
    for (size_t c = 0; c < A; ++c)
        valueBytes += floatValues || wideValues || map.analog[c]->GetMin() >= 0 ? 4 : 2;
    EnsureStorageFits(records, valueBytes, D);

    // Every column is sized first and then filled in place, record ranges side by side.
    std::vector<AnalogColumn> analog(A);
    for (size_t c = 0; c < A; ++c) {
        // A channel whose minimum is not below 0 holds unsigned 16-bit values, which need 32 bits.
        if (floatValues)
            analog[c].real = map.analog[c]->ResizeFloatSamples(records);
        else if (map.analog[c]->GetMin() < 0 && !wideValues)
            analog[c].narrow = map.analog[c]->ResizeNarrowSamples(records);
        else
            analog[c].wide = map.analog[c]->ResizeWideSamples(records);
    }
    std::vector<std::uint64_t*> states(D, nullptr);
    for (size_t d = 0; d < D; ++d)
        states[d] = map.digital[d]->ResizeStateBits(records);

    // Chunks start at multiples of 64 records, so that each owns the words of its states.
    const std::size_t chunkBytes = m_settings.chunkBytes != 0 ? m_settings.chunkBytes : kBinaryChunkBytes;
    const size_t kChunk = std::max<size_t>(1, chunkBytes / R / CStateArray::kWordBits) * CStateArray::kWordBits;
    const size_t chunks = (records + kChunk - 1) / kChunk;
    std::vector<std::vector<RawRange>> chunkRanges(chunks);
    std::vector<std::vector<FloatRange>> chunkFloats(floatValues ? chunks : 0);
    std::vector<Piece> pieces(chunks);
    auto u16 = [](const unsigned char* p) { return static_cast<unsigned>(p[0] | (p[1] << 8)); };
    auto u32 = [](const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    };
    const bool done = RunParallel(
        chunks,
        [&](size_t chunk) {
            const size_t begin = chunk * kChunk;
            const size_t last = std::min(records, begin + kChunk);
            ReadBuffer buffer;
            const unsigned char* const data = reinterpret_cast<const unsigned char*>(bytes.Read(begin * R, (last - begin) * R, buffer));
            if (data == nullptr)
                return;
            std::vector<int> low(A, 0);
            std::vector<int> high(A, 0);
            std::vector<std::int64_t> samples(last - begin);
            std::vector<std::int64_t> times(last - begin);
            std::vector<std::uint64_t> word(D, 0);
            std::vector<FloatRange> floats(floatValues ? A : 0);
            for (size_t r = begin; r < last; ++r) {
                const unsigned char* p = data + (r - begin) * R;
                samples[r - begin] = u32(p);
                times[r - begin] = u32(p + 4);
                for (size_t c = 0; c < A && floatValues; ++c) {
                    const float v = std::bit_cast<float>(u32(p + 8 + 4 * c));
                    analog[c].real[r] = v;
                    floats[c].Take(v);
                }
                for (size_t c = 0; c < A && wideValues && !floatValues; ++c) {
                    const int v = static_cast<std::int32_t>(u32(p + 8 + 4 * c));
                    analog[c].wide[r] = v;
                    low[c] = std::min(low[c], v);
                    high[c] = std::max(high[c], v);
                }
                for (size_t c = 0; c < A && !wideValues; ++c) {
                    const unsigned raw = u16(p + 8 + 2 * c);
                    int v = 0;
                    if (analog[c].narrow != nullptr) {
                        v = static_cast<std::int16_t>(raw);
                        analog[c].narrow[r] = static_cast<std::int16_t>(v);
                    } else {
                        v = static_cast<int>(raw);
                        analog[c].wide[r] = v;
                    }
                    low[c] = std::min(low[c], v);
                    high[c] = std::max(high[c], v);
                }
                const unsigned char* statusWords = p + 8 + V * A;
                const unsigned bit = static_cast<unsigned>(r % CStateArray::kWordBits);
                for (size_t d = 0; d < D; ++d)
                    word[d] |= static_cast<std::uint64_t>((u16(statusWords + 2 * (d / 16)) >> (d % 16)) & 1u) << bit;
                if (bit == CStateArray::kWordBits - 1 || r + 1 == last) {
                    for (size_t d = 0; d < D; ++d) {
                        states[d][r / CStateArray::kWordBits] = word[d];
                        word[d] = 0;
                    }
                }
            }
            // Ranges start at 0 as the channels' own do, so the extremes give the same ranges.
            std::vector<RawRange>& ranges = chunkRanges[chunk];
            ranges.assign(A, RawRange{});
            for (size_t c = 0; c < A; ++c) {
                ranges[c].Take(low[c]);
                ranges[c].Take(high[c]);
            }
            if (floatValues)
                chunkFloats[chunk] = std::move(floats);
            pieces[chunk] = CSampleTimeline::MakePiece(samples.data(), times.data(), last - begin);
        },
        [&](double share) { return ReportProgress(share); });
    if (bytes.Failure() != 0)
        return bytes.Failure();
    if (!done)
        return CComtradeAssay::kLoadCancelled;

    std::vector<RawRange> ranges(A);
    for (const std::vector<RawRange>& chunk : chunkRanges)
        for (size_t c = 0; c < A; ++c) {
            ranges[c].Take(chunk[c].min);
            ranges[c].Take(chunk[c].max);
        }
    if (!ReportProgress(1.0))
        return CComtradeAssay::kLoadCancelled;
    m_pieces = std::move(pieces);
    if (floatValues) {
        std::vector<FloatRange> floats(A);
        for (const std::vector<FloatRange>& chunk : chunkFloats)
            for (size_t c = 0; c < A; ++c)
                floats[c].Join(chunk[c]);
        ApplyFloatRanges(map.analog, map.analogGroup, floats, m_record.m_dataRepairs);
    } else {
        MarkMissingValues(map, ranges);
    }
    return 0;
}

void CDataDecoder::ApplyRawRanges(const ChannelMap& map, const std::vector<RawRange>& ranges) const
{
    // Extremes taken over the whole file give the same ranges as widening sample by sample.
    for (size_t c = 0; c < map.analog.size(); ++c) {
        if (map.analog[c]->GetValueCount() == 0)
            continue;
        for (const int v : {ranges[c].min, ranges[c].max}) {
            map.analogGroup[c]->UpdateRawRange(v, false);
            map.analog[c]->UpdateRawRange(v, false);
        }
    }
}

bool CComtradeAssay::AsciiValueTexts(int first, int last, const std::vector<std::size_t>& channels,
                                     std::vector<std::string>& texts, std::string& why) const
{
    const std::string changed = "the data file has changed since the record was read";
    if (m_nFileType != 1) {
        why = "the data is not ASCII";
        return false;
    }
    // Read again rather than kept: only a trim needs the texts, and only of the kept lines.
    std::vector<char> again;
    const char* data = m_keptAsciiData.data();
    std::size_t size = m_keptAsciiData.size();
    if (m_keptAsciiData.empty()) {
        if (!m_fileDat.IsOpen() || !m_fileDat.ReadAll(again)) {
            why = "the data file cannot be read again";
            return false;
        }
        data = again.data();
        size = again.size();
    }
    if (static_cast<std::int64_t>(size) != m_nDatLen) {
        why = changed;
        return false;
    }
    const void* lastFeed = size == 0 ? nullptr : ::memrchr(data, '\n', size);
    const std::size_t end = lastFeed == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(lastFeed) - data) + 1;
    const std::string tail = m_bTolerantData ? UnterminatedTail(data + end, data + size) : std::string();
    const std::size_t needed = 2 + AnalogChannels().size() + DigitalChannels().size();
    std::vector<std::int64_t> values(needed);
    std::vector<const char*> starts(needed);
    texts.assign(channels.size(), std::string());
    int r = 0;
    bool same = true;
    auto take = [&](const char* line, const char* lineEnd) {
        if (r > last)
            return false;
        if (r >= first) {
            // Each line must still be the record the load read there.
            same = ParseRecordLine(line, lineEnd, needed, values.data(), m_bTolerantData, starts.data()) == 0 &&
                   r < m_timeline.GetCount() && values[0] == m_timeline.GetSample(r) &&
                   values[1] == m_timeline.GetTime(r);
            if (!same)
                return false;
            for (size_t k = 0; k < channels.size(); ++k) {
                const char* p = starts[2 + channels[k]];
                const char* q = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(lineEnd - p)));
                for (q = q == nullptr ? lineEnd : q; q > p && IsCSpace(q[-1]);)
                    --q;
                while (p < q && IsCSpace(*p))
                    ++p;
                texts[k].append(p, q).push_back('\n');
            }
        }
        ++r;
        return true;
    };
    ForEachRecordLine(data, data + end, take);
    if (same && r <= last && !tail.empty())
        ForEachRecordLine(tail.data(), tail.data() + tail.size(), take);
    if (!same || r <= last) {
        why = changed;
        return false;
    }
    return true;
}
