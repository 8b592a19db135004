// The data and header files: companion paths, the ASCII and BINARY readers, and the analysis of
// every analog sample once the samples are in.
#include "record/ComtradeAssay.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "model/HarmonicTables.h"
#include "platform/ParallelRunner.h"
#include "record/CompanionFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// The largest ten-digit number; it bounds both the sample number and the time stamp of an ASCII
// line.
constexpr std::int64_t kMaxSampleNumber = 9999999999LL;
constexpr int kProgressEvery = 8192;  // records between progress reports

bool IsCSpace(char c)
{
    // The six characters isspace accepts in the C locale, tested directly so that neither the
    // current locale nor a negative char matters.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The C library's 64-bit conversion on [p, end): leading white space and a sign, digits up to the first
// other character, saturating.
std::int64_t LeadingInt64(const char* p, const char* end)
{
    // Every read is checked against end, because a field is not closed by a null. A field without
    // digits gives 0.
    while (p < end && IsCSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t v = 0;
    bool overflow = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        // Asks before multiplying whether v * 10 + d still fits, as an unsigned overflow would
        // wrap unnoticed. The loop goes on after an overflow, but the flag alone then decides the
        // result.
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            overflow = true;
        else
            v = v * 10 + d;
    }
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (overflow || v > kMax + 1)
            return std::numeric_limits<std::int64_t>::min();
        // The smallest value has a magnitude of kMax + 1, which does not fit the signed type and
        // so cannot be made by negation; it is returned directly.
        return v == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
    }
    if (overflow || v > kMax)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(v);
}

// The low 32 bits, as the reader keeps them.
int Low32(std::int64_t v)
{
    // Going through the unsigned types keeps the bits: 4294967295 becomes -1.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

}  // namespace

// Has to succeed before ReadData, which returns 28 when the data file is not open.
bool CComtradeAssay::OpenDataFile(const CFile& cfg)
{
    const std::string path = FindCompanionFile(cfg.GetFilePath(), "dat");
    return !path.empty() && m_fileDat.Open(path);
}

// Loads the header if there is one. A false return leaves the stored header as it was, and
// LoadConfig goes on without looking at the result.
bool CComtradeAssay::ReadHeaderFile(const CFile& cfg)
{
    const std::string path = FindCompanionFile(cfg.GetFilePath(), "hdr");
    if (path.empty() || !m_fileHdr.Open(path))
        return false;
    // One byte more than is kept tells whether the header was cut.
    std::vector<char> bytes;
    if (!m_fileHdr.ReadAll(bytes, kMaxHeaderBytes + 1))
        return false;
    if (bytes.size() > kMaxHeaderBytes) {
        // Cut after the last whole line, so no character is split and the text keeps its encoding.
        const auto kept = bytes.begin() + static_cast<std::ptrdiff_t>(kMaxHeaderBytes);
        // The search runs backwards from the last byte kept. base() points just behind the line
        // feed found, so that line feed survives: "abc", a line feed and "defg" cut to 6 bytes
        // keep the first 4. Without a line feed the cut stays at the limit.
        const auto lastBreak = std::find(std::make_reverse_iterator(kept), bytes.rend(), '\n');
        bytes.erase(lastBreak == bytes.rend() ? kept : lastBreak.base(), bytes.end());
        // Needed only when no line feed was found; it puts the note on a line of its own. With the
        // note, the stored text may be longer than kMaxHeaderBytes.
        if (!bytes.empty() && bytes.back() != '\n')
            bytes.push_back('\n');
        bytes.insert(bytes.end(), kHeaderCutNote, kHeaderCutNote + std::strlen(kHeaderCutNote));
    }
    // Taken before the null is added, so the length counts text only.
    m_nHdrLen = static_cast<int>(bytes.size());
    bytes.push_back('\0');
    m_pHdrText = std::move(bytes);
    return true;
}

int CComtradeAssay::ReadData()
{
    return m_nFileType == 1 ? ReadAsciiData() : ReadBinaryData();
}

// A data file that is not open, is empty or cannot be read gives false, which both readers turn
// into code 28.
bool CComtradeAssay::ReadWholeDataFile()
{
    if (!m_fileDat.IsOpen() || m_fileDat.GetLength() == 0)
        return false;
    if (!m_fileDat.ReadAll(m_pDatBuf))
        return false;
    m_nDatLen = static_cast<std::int64_t>(m_pDatBuf.size());
    return m_nDatLen > 0;
}

bool CComtradeAssay::ReportProgress(double fraction)
{
    // Without a callback the work always goes on; with one, its false asks to cancel, and the
    // readers return kLoadCancelled.
    return !m_fnProgress || m_fnProgress(std::clamp(fraction, 0.0, 1.0));
}

// Lays the channels out as flat columns in group order, which is the order of the channel lines
// because each parsed channel goes to the last group. analog and analogGroup share one index. The
// casts rely on the filter giving only analog and digital groups. The pointers do not own the
// channels.
CComtradeAssay::ChannelMap CComtradeAssay::MapChannels()
{
    ChannelMap map;
    ForEachObject(EGroupFilter::Channels, [&map](CObjGroup& group, CObj& object) {
        if (group.m_nKind == kKindDigital) {
            map.digital.push_back(static_cast<CDigitalObj*>(&object));
        } else {
            map.analog.push_back(static_cast<CAnalogObj*>(&object));
            map.analogGroup.push_back(&group);
        }
    });
    return map;
}

int CComtradeAssay::ReadAsciiData()
{
    if (!ReadWholeDataFile())
        return 28;
    ChannelMap map = MapChannels();
    const size_t analogCount = map.analog.size();
    // Sample number, time stamp, then the channels: 4 analog and 8 status channels need 14 fields.
    // Further fields on a line are ignored.
    const size_t needed = 2 + analogCount + map.digital.size();
    std::vector<RawRange> ranges(analogCount);
    std::vector<std::int64_t> values(needed);

    const char* const data = m_pDatBuf.data();
    const char* const end = data + m_pDatBuf.size();
    const char* line = data;
    long long lineCount = 0;
    // Text after the last line feed is not read.
    for (const char* nl; line < end && (nl = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)))) != nullptr;
         line = nl + 1) {
        const char* lineEnd = nl;
        if (std::memchr(line, '\r', static_cast<size_t>(lineEnd - line)) != nullptr)
            --lineEnd;  // a line with a carriage return loses its last character
        // Also reached by a line holding just a carriage return, since that has been dropped
        // above.
        if (lineEnd == line)
            continue;  // empty lines carry no sample
        if (++lineCount % kProgressEvery == 0 && !ReportProgress(kReadShare * static_cast<double>(line - data) / static_cast<double>(end - data)))
            return kLoadCancelled;

        size_t fields = 0;
        for (const char* p = line; fields < needed;) {
            const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(lineEnd - p)));
            const char* fieldEnd = comma != nullptr ? comma : lineEnd;
            values[fields++] = LeadingInt64(p, fieldEnd);
            // The number and the time are checked as soon as they are read, so a bad one is
            // reported before a shortage of fields further on.
            if (fields == 1 && (values[0] < 0 || values[0] > kMaxSampleNumber))
                return 34;
            if (fields == 2 && (values[1] < 0 || values[1] > kMaxSampleNumber))
                return 35;
            if (comma == nullptr)
                break;
            // After a comma at the end of the line p equals lineEnd, and the next round reads an
            // empty field as 0.
            p = comma + 1;
        }
        // A line with fewer fields than the channels need is not read past its end.
        if (fields < needed)
            return 34;

        // Nothing is stored until the line has all its fields, so timeline and channels stay
        // equally long.
        m_timeline.Append(values[0], values[1]);
        for (size_t c = 0; c < analogCount; ++c) {
            const int v = Low32(values[2 + c]);
            ranges[c].Take(v);
            map.analog[c]->AddSample(v);
        }
        for (size_t d = 0; d < map.digital.size(); ++d)
            map.digital[d]->AddState(Low32(values[2 + analogCount + d]));
    }
    ApplyRawRanges(map, ranges);
    return FinishData(map);
}

// Reads records of fixed size, so each one's place follows from its number and chunks can be
// decoded in parallel. All columns are sized before that and not resized during it, as the workers
// write through raw pointers into them.
int CComtradeAssay::ReadBinaryData()
{
    if (!ReadWholeDataFile())
        return 28;
    const ChannelMap map = MapChannels();
    const size_t A = map.analog.size();
    const size_t D = map.digital.size();
    // Status bits are packed 16 to a word: 16 channels take 2 bytes, 17 take 4.
    const size_t W = 2 * ((D + 15) / 16);
    // Four bytes of sample number, four of time, two for each analog channel, then the status
    // words. With 4 analog and 20 status channels that is 8 + 8 + 4 = 20 bytes.
    const size_t R = 8 + 2 * A + W;
    // A partial record at the end is ignored.
    const size_t records = m_pDatBuf.size() / R;

    // Every column is sized first and then filled in place, record ranges side by side.
    std::int64_t* samples = nullptr;
    std::int64_t* times = nullptr;
    m_timeline.Resize(records, &samples, &times);
    std::vector<std::int16_t*> narrow(A, nullptr);
    std::vector<std::int32_t*> wide(A, nullptr);
    for (size_t c = 0; c < A; ++c) {
        // A channel whose minimum is not below 0 holds unsigned 16-bit values, which need 32 bits.
        if (map.analog[c]->GetMin() < 0)
            narrow[c] = map.analog[c]->ResizeNarrowSamples(records);
        else
            wide[c] = map.analog[c]->ResizeWideSamples(records);
    }
    std::vector<std::int8_t*> states(D, nullptr);
    for (size_t d = 0; d < D; ++d)
        states[d] = map.digital[d]->ResizeStates(records);

    constexpr size_t kChunk = 32768;
    // Rounded up so the rest gets a chunk: 100000 records make 4, the last with 1696.
    const size_t chunks = (records + kChunk - 1) / kChunk;
    // Each chunk widens its own ranges, so the workers share no value that they write.
    std::vector<std::vector<RawRange>> chunkRanges(chunks, std::vector<RawRange>(A));
    const unsigned char* const data = reinterpret_cast<const unsigned char*>(m_pDatBuf.data());
    // Put together byte by byte, low byte first, so the host's byte order and alignment do not
    // matter.
    auto u16 = [](const unsigned char* p) { return static_cast<unsigned>(p[0] | (p[1] << 8)); };
    auto u32 = [](const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    };
    const bool done = RunParallel(
        chunks,
        [&](size_t chunk) {
            std::vector<RawRange>& ranges = chunkRanges[chunk];
            const size_t last = std::min(records, (chunk + 1) * kChunk);
            for (size_t r = chunk * kChunk; r < last; ++r) {
                const unsigned char* p = data + r * R;
                // Widened from unsigned, so numbers and times above 2147483647 stay positive.
                samples[r] = u32(p);
                times[r] = u32(p + 4);
                for (size_t c = 0; c < A; ++c) {
                    const unsigned word = u16(p + 8 + 2 * c);
                    if (narrow[c] != nullptr) {
                        // The word 65535 is -1 here and stays 65535 in a wide column.
                        const std::int16_t v = static_cast<std::int16_t>(word);
                        narrow[c][r] = v;
                        ranges[c].Take(v);
                    } else {
                        wide[c][r] = static_cast<std::int32_t>(word);
                        ranges[c].Take(static_cast<int>(word));
                    }
                }
                const unsigned char* words = p + 8 + 2 * A;
                // Channel d is bit d % 16 of word d / 16, lowest bit first: channel 18, counted
                // from 0, is bit 2 of the second word.
                for (size_t d = 0; d < D; ++d)
                    states[d][r] = static_cast<std::int8_t>((u16(words + 2 * (d / 16)) >> (d % 16)) & 1u);
            }
        },
        [&](double share) { return ReportProgress(kReadShare * share); });
    // After a cancel the columns have their full size but are only partly filled.
    if (!done)
        return kLoadCancelled;

    std::vector<RawRange> ranges(A);
    for (const std::vector<RawRange>& chunk : chunkRanges)
        for (size_t c = 0; c < A; ++c) {
            // Each chunk holds at least one record, so both ends come from real samples and taking
            // them gives the range of the whole file.
            ranges[c].Take(chunk[c].min);
            ranges[c].Take(chunk[c].max);
        }
    ApplyRawRanges(map, ranges);
    return FinishData(map);
}

void CComtradeAssay::ApplyRawRanges(const ChannelMap& map, const std::vector<RawRange>& ranges) const
{
    // Extremes taken over the whole file give the same ranges as widening sample by sample.
    for (size_t c = 0; c < map.analog.size(); ++c) {
        // Without samples the range still has its starting values, which must not reach the
        // channel or its group.
        if (map.analog[c]->GetValueCount() == 0)
            continue;
        // Both ends go to the group as well as the channel, so the group's raw range takes in each
        // of its channels that has samples.
        for (const int v : {ranges[c].min, ranges[c].max}) {
            map.analogGroup[c]->UpdateRawRange(v, false);
            map.analog[c]->UpdateRawRange(v, false);
        }
    }
}
