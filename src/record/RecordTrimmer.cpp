#include "record/RecordTrimmer.h"

#include "diagram/SampleTimeline.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "platform/FileReplacer.h"
#include "platform/Format.h"
#include "platform/NumberText.h"
#include "record/ComtradeAssay.h"
#include "record/RecordTimes.h"
#include "record/TextEncoding.h"
#include "record/TolerantConfig.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* kEol = "\r\n";

// The configuration's lines with their bytes as read (only the line break removed): the parser's own lines
// have bytes from 0x80 up dropped, which would change names written in another code page.
std::vector<std::string> RawLines(const std::vector<char>& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char c : bytes) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    lines.push_back(std::move(line));
    return lines;
}

// The strict form's lines are decoded; they go back into the record's encoding, so that the texts keep their
// bytes (a character that has none there, as U+FFFD for an undecodable byte, stays UTF-8).
std::vector<std::string> StrictFormLines(const std::vector<char>& bytes, const std::string& encoding)
{
    CTolerantConfig config;
    config.Read(bytes.data(), bytes.size(), 1, encoding);
    std::vector<std::string> lines = config.Lines();
    for (std::string& line : lines)
        line = CTextEncoding::Encode(line, encoding).value_or(line);
    return lines;
}

// The rate lines of the runs that hold positions first .. last, their ends counted from the range's start.
std::string RateLines(const CRateSegments& runs, int first, int last)
{
    std::string lines;
    int count = 0;
    for (const SRateSegment& s : runs.Segments()) {
        if (s.end <= first || s.begin > last)
            continue;
        lines += Format("%.15g", s.rate) + "," + std::to_string(std::min(s.end - 1, last) - first + 1) + kEol;
        ++count;
    }
    return std::to_string(count) + kEol + lines;
}

// Position of the n-th comma (from 1), or npos.
size_t NthComma(const std::string& line, int n)
{
    size_t at = std::string::npos;
    for (int i = 0; i < n; ++i) {
        at = line.find(',', at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos)
            return at;
    }
    return at;
}

std::string IdLine(const std::string& line)
{
    const size_t second = NthComma(line, 2);
    if (second != std::string::npos) {
        const size_t third = line.find(',', second + 1);
        return line.substr(0, second + 1) + "1999" + (third == std::string::npos ? "" : line.substr(third));
    }
    return line + (line.find(',') == std::string::npos ? ",,1999" : ",1999");
}

// An analog line of an earlier revision was read with primary and secondary 1 and "S"; written so that a 1999
// reading gives the same.
std::string AnalogLine1999(const std::string& line)
{
    const size_t tenth = NthComma(line, 10);
    return (tenth == std::string::npos ? line : line.substr(0, tenth)) + ",1,1,S";
}

// The shortest text that reads back to v.
std::string ShortestText(double v)
{
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Every reader takes BINARY values as signed 16 bits: a channel holding values above 32767 (unsigned ones)
// is written less 32768, so that a x raw + b stays what it was. Per analog channel, whether it is.
std::vector<bool> RebasedChannels(const std::vector<CAnalogObj*>& analog, int first, int last)
{
    std::vector<bool> rebased(analog.size(), false);
    for (size_t c = 0; c < analog.size(); ++c)
        if (!analog[c]->IsFloat() && analog[c]->GetValueCount() > last)
            for (int i = first; i <= last && !rebased[c]; ++i)
                rebased[c] = analog[c]->GetRaw(i) > 32767;
    return rebased;
}

// The first value of positions first .. last that its channel cannot write in 16 bits. Our own reader takes a
// channel whose minimum is not below 0 as unsigned, so such a channel keeps its values from 0 up.
std::optional<int> ValueBeyond16Bits(const CAnalogObj& ch, int first, int last, bool rebased)
{
    const int shift = rebased ? 32768 : 0;
    const bool fromZero = ch.GetMin() - shift >= 0;
    for (int i = first; i <= last; ++i) {
        const int v = ch.GetRaw(i) - shift;
        if (v < -32768 || v > 32767 || (fromZero && v < 0))
            return ch.GetRaw(i);
    }
    return std::nullopt;
}

bool StampsFallBack(const CSampleTimeline& tl, int first, int last)
{
    for (int i = first; i < last; ++i)
        if (tl.GetTime(i + 1) < tl.GetTime(i))
            return true;
    return false;
}

// A record read tolerantly keeps its multiplier line from 1999 on (2013 included); others are written with 1.
bool KeepsTimeMult(const CComtradeAssay& record)
{
    return record.m_strRevYear == "1999" || (record.m_bTolerantData && record.m_configExtras.revision >= 1999 &&
                                             record.m_configExtras.timeMult.has_value());
}

// Microseconds of one time stamp count in the written record.
double WrittenMicrosPerStamp(const CComtradeAssay& record)
{
    return KeepsTimeMult(record) && record.m_dTimeMult > 0.0 ? record.m_dTimeMult : 1.0;
}

// An analog line with b, the minimum and the maximum of a channel written less 32768.
std::string RebasedAnalogLine(const std::string& line, const CAnalogObj& ch)
{
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    if (fields.size() < 10)
        fields.resize(10);
    fields[6] = ShortestText(ch.GetB() + 32768.0 * ch.GetA());
    fields[8] = std::to_string(static_cast<long long>(ch.GetMin()) - 32768);
    fields[9] = std::to_string(static_cast<long long>(ch.GetMax()) - 32768);
    std::string out = fields[0];
    for (size_t i = 1; i < fields.size(); ++i)
        out += "," + fields[i];
    return out;
}

// The fields of a date or time text split at sep, each read as a number (NaN where it is none).
std::vector<double> NumberFields(const std::string& text, char sep)
{
    std::vector<double> out;
    size_t from = 0;
    for (;;) {
        const size_t to = text.find(sep, from);
        const std::string field = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        char* stop = nullptr;
        const double v = std::strtod(field.c_str(), &stop);
        const char* end = stop;
        const bool number = end != field.c_str() && std::all_of(end, field.c_str() + field.size(), [](char c) { return c == ' '; });
        out.push_back(number ? v : std::nan(""));
        if (to == std::string::npos)
            return out;
        from = to + 1;
    }
}

// The date text moved by days, its fields in the order written (month first before 1999, unless the first
// field cannot be a month) and its year as wide as written; "" when the text is not a date.
std::string MovedDateText(const std::string& date, long long days, bool monthFirst)
{
    const std::vector<double> f = NumberFields(date, '/');
    if (f.size() != 3 || std::any_of(f.begin(), f.end(), [](double v) { return !(v >= 0) || v != std::trunc(v); }))
        return "";
    monthFirst = monthFirst && f[0] <= 12;
    const int month = static_cast<int>(monthFirst ? f[0] : f[1]);
    const int day = static_cast<int>(monthFirst ? f[1] : f[0]);
    const std::string yearText = date.substr(date.rfind('/') + 1);
    const bool shortYear = f[2] < 100 && yearText.find_first_not_of(' ') + 2 >= yearText.size();
    const int year = static_cast<int>(f[2]) + (shortYear ? (f[2] < 70 ? 2000 : 1900) : 0);
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return "";
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    const long long noon = static_cast<long long>(timegm(&tm));
    std::tm out{};
    const std::time_t asWritten = static_cast<std::time_t>(noon);
    gmtime_r(&asWritten, &out);
    if (out.tm_mday != day || out.tm_mon != month - 1)
        return "";  // no such day in that month
    const std::time_t t = static_cast<std::time_t>(noon + days * 86400);
    gmtime_r(&t, &out);
    const int y = out.tm_year + 1900;
    const std::string yearOut = shortYear ? Format("%02d", y % 100) : Format("%04d", y);
    return monthFirst ? Format("%02d/%02d/", out.tm_mon + 1, out.tm_mday) + yearOut
                      : Format("%02d/%02d/", out.tm_mday, out.tm_mon + 1) + yearOut;
}

// The first time's line as written, its time of day moved on by seconds (with microseconds, rounded down so
// that the new record's trigger offset is never shorter than the exact one and its trigger index, which
// truncates, stays on the same sample); the date's text changes only where the time passes midnight. ""
// when the line cannot be moved so.
std::string ShiftedTimeText(const std::string& line, double seconds, bool monthFirst)
{
    const size_t comma = line.find(',');
    if (comma == std::string::npos)
        return "";
    const std::vector<double> f = NumberFields(line.substr(comma + 1), ':');
    if (f.size() != 3 || std::any_of(f.begin(), f.end(), [](double v) { return !(v >= 0); }))
        return "";
    const double whole = std::trunc(f[2]);
    long long total = static_cast<long long>(f[0]) * 3600 + static_cast<long long>(f[1]) * 60 + static_cast<long long>(whole);
    const double fraction = (f[2] - whole) + seconds;
    const double carry = std::floor(fraction);
    total += static_cast<long long>(carry);
    long long micros = static_cast<long long>(std::floor((fraction - carry) * 1e6 + 1e-3));
    if (micros >= 1000000) {
        micros -= 1000000;
        ++total;
    }
    const long long days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    const long long inDay = total - days * 86400;
    std::string date = line.substr(0, comma);
    if (days != 0 && (date = MovedDateText(date, days, monthFirst)).empty())
        return "";
    return date + Format(",%02lld:%02lld:%02lld.%06lld", inDay / 3600, inDay / 60 % 60, inDay % 60, micros);
}

void PutU16(std::string& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFFu));
    out.push_back(static_cast<char>((v >> 8) & 0xFFu));
}

void PutU32(std::string& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFFu);
    PutU16(out, v >> 16);
}

std::string BaseOf(const std::string& base)
{
    if (base.size() > 4) {
        std::string ext = base.substr(base.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".cfg")
            return base.substr(0, base.size() - 4);
    }
    return base;
}

}  // namespace

bool CRecordTrimmer::Fail(std::string message)
{
    m_strError = std::move(message);
    return false;
}

std::string CRecordTrimmer::BuildConfig(const CComtradeAssay& record, int first, int last, EType type)
{
    // A record read tolerantly is written from its lines in the strict form, which the steps below count.
    const std::vector<std::string> lines = record.m_bTolerantData ? StrictFormLines(record.m_pCfgBuf, record.TextEncoding())
                                                                   : RawLines(record.m_pCfgBuf);
    const long long tt = record.m_nTotalCh;
    const bool is1999 = KeepsTimeMult(record);
    if (static_cast<long long>(lines.size()) < tt + 8 + (is1999 ? 1 : 0)) {
        Fail("the record's configuration is not loaded");
        return "";
    }
    auto line = [&lines](long long n) -> const std::string& { return lines[static_cast<size_t>(n - 1)]; };

    std::string out = IdLine(line(1)) + kEol;
    const bool oldChannels = TextToInt(record.m_strRevYear) < 1999;
    const std::vector<CAnalogObj*> analogChannels = record.AnalogChannels();
    const std::vector<bool> rebased =
        type == EType::Binary ? RebasedChannels(analogChannels, first, last) : std::vector<bool>(analogChannels.size(), false);
    for (long long n = 2; n <= tt + 2; ++n) {
        const bool analog = n >= 3 && n < 3 + record.m_nAnalogCh;
        std::string text = analog && oldChannels ? AnalogLine1999(line(n)) : line(n);
        const size_t k = static_cast<size_t>(n - 3);
        if (analog && k < rebased.size() && rebased[k])
            text = RebasedAnalogLine(text, *analogChannels[k]);
        out += text + kEol;
    }
    out += line(tt + 3) + kEol;
    const CRateSegments& runs = record.RateSegments();
    if (runs.HasChanges()) {
        out += RateLines(runs, first, last);
    } else {
        out += std::string("1") + kEol;
        const std::string& rate = line(tt + 5);
        out += rate.substr(0, rate.find(',')) + "," + std::to_string(last - first + 1) + kEol;
    }
    // The time of the first kept sample, counted as the viewer counts it: position over the rate, or
    // through the runs where the rate changes; a rate taken from the time stamps is not written.
    double shift = 0.0;
    if (runs.HasChanges()) {
        shift = runs.SecondsAt(first);
    } else if (record.m_dSampRate > 0.0 && !(record.m_bTolerantData && record.m_configExtras.rateCount == 0)) {
        shift = static_cast<double>(first) / record.m_dSampRate;
    } else {
        // From the time stamps in their own unit (nanoseconds in some 2013 records), wrapped ones counted on.
        const double micros = CRecordTimes(record).MicrosAt(first);
        shift = std::isnan(micros) ? 0.0 : micros * 1e-6;
    }
    const std::string firstTime = ShiftedTimeText(line(tt + 6), shift, oldChannels);
    if (firstTime.empty()) {
        Fail("the first time \"" + line(tt + 6) + "\" cannot be moved to the first kept sample");
        return "";
    }
    out += firstTime + kEol;
    out += line(tt + 7) + kEol;
    out += std::string(type == EType::Binary ? "BINARY" : "ASCII") + kEol;
    // Before 1999 the time stamps count microseconds.
    out += (is1999 ? line(tt + 9) : std::string("1")) + kEol;
    return out;
}

std::string CRecordTrimmer::BuildData(const CComtradeAssay& record, int first, int last, EType type)
{
    const CSampleTimeline& tl = record.Timeline();
    const std::vector<CAnalogObj*> analog = record.AnalogChannels();
    const std::vector<CDigitalObj*> digital = record.DigitalChannels();
    for (const CAnalogObj* ch : analog)
        if (ch->GetValueCount() <= last) {
            Fail("channel " + ch->m_strName + " has fewer samples than the record");
            return "";
        }
    for (const CDigitalObj* ch : digital)
        if (ch->GetValueCount() <= last) {
            Fail("channel " + ch->m_strName + " has fewer samples than the record");
            return "";
        }
    const std::int64_t t0 = tl.GetTime(first);
    const size_t words = (digital.size() + 15) / 16;
    std::string out;
    if (type == EType::Binary)
        out.reserve(static_cast<size_t>(last - first + 1) * (8 + 2 * analog.size() + 2 * words));
    std::vector<std::uint32_t> packed(words);
    const std::vector<bool> rebased = type == EType::Binary ? RebasedChannels(analog, first, last) : std::vector<bool>();
    // ASCII values written with fractions keep their text in an ASCII record; a BINARY one has no room for them.
    std::vector<std::size_t> texted;
    for (size_t c = 0; c < analog.size(); ++c)
        if (c < record.m_arrFractionCounts.size() && record.m_arrFractionCounts[c] != 0) {
            if (type == EType::Binary) {
                Fail(Format("channel %s: values with fractions do not fit a BINARY record",
                            analog[c]->m_strName.c_str()));
                return "";
            }
            texted.push_back(c);
        }
    std::vector<std::string> texts;
    if (std::string why; !texted.empty() && !record.AsciiValueTexts(first, last, texted, texts, why)) {
        Fail("cannot copy the values with fractions: " + why);
        return "";
    }
    // Per channel its texts, read in order from where the last one ended.
    std::vector<const std::string*> textOf(analog.size(), nullptr);
    std::vector<size_t> textAt(analog.size(), 0);
    for (size_t k = 0; k < texted.size(); ++k)
        textOf[texted[k]] = &texts[k];
    auto nextText = [&](size_t c) {
        const size_t end = textOf[c]->find('\n', textAt[c]);
        const std::string text = textOf[c]->substr(textAt[c], end - textAt[c]);
        textAt[c] = end + 1;
        return text;
    };
    // A 1999 record holds integer samples only: float ones cannot be kept unchanged.
    for (size_t c = 0; c < analog.size(); ++c)
        if (analog[c]->IsFloat() && textOf[c] == nullptr) {
            Fail(Format("channel %s: float samples do not fit a 1999 record", analog[c]->m_strName.c_str()));
            return "";
        }
    for (size_t c = 0; c < rebased.size(); ++c)
        if (const std::optional<int> v = ValueBeyond16Bits(*analog[c], first, last, rebased[c])) {
            Fail(Format("channel %s: value %d does not fit 16 bits", analog[c]->m_strName.c_str(), *v));
            return "";
        }
    // Time stamps that fall back (16-bit ones that wrapped) cannot be written shifted, nor nanosecond ones
    // where microseconds are read: those are written as the record's times (from its rates where it gives
    // them) in the written multiplier's unit.
    const bool timesRewritten = record.m_bNanoStamps || StampsFallBack(tl, first, last);
    CRecordTimes times(record);
    const double firstMicros = timesRewritten ? times.MicrosAt(first) : 0.0;
    const double micros = WrittenMicrosPerStamp(record);
    for (int i = first; i <= last; ++i) {
        const std::int64_t number = i - first + 1;
        std::int64_t time = tl.GetTime(i) - t0;
        if (const double at = timesRewritten ? times.MicrosAt(i) : std::nan(""); !std::isnan(at))
            time = std::llround((at - firstMicros) / micros);
        if (time < 0 || (type == EType::Binary && time > 0xFFFFFFFFLL)) {
            Fail(Format("the time stamp of sample %lld does not fit the data file",
                        static_cast<long long>(tl.GetSample(i))));
            return "";
        }
        if (type == EType::Ascii) {
            out += std::to_string(number) + "," + std::to_string(time);
            for (size_t c = 0; c < analog.size(); ++c)
                out += "," + (textOf[c] != nullptr ? nextText(c) : std::to_string(analog[c]->GetRaw(i)));
            for (const CDigitalObj* ch : digital)
                out += "," + std::to_string(ch->GetState(i));
            out += kEol;
            continue;
        }
        PutU32(out, static_cast<std::uint32_t>(number));
        PutU32(out, static_cast<std::uint32_t>(time));
        for (size_t c = 0; c < analog.size(); ++c) {
            const int v = rebased[c] ? analog[c]->GetRaw(i) - 32768 : analog[c]->GetRaw(i);
            PutU16(out, static_cast<std::uint32_t>(v) & 0xFFFFu);
        }
        std::fill(packed.begin(), packed.end(), 0u);
        for (size_t d = 0; d < digital.size(); ++d) {
            const int state = digital[d]->GetState(i);
            if (state != 0 && state != 1) {
                Fail(Format("channel %s: state %d is not 0 or 1", digital[d]->m_strName.c_str(), state));
                return "";
            }
            packed[d / 16] |= static_cast<std::uint32_t>(state) << (d % 16);
        }
        for (const std::uint32_t word : packed)
            PutU16(out, word);
    }
    return out;
}

std::string CRecordTrimmer::Refusal(const CComtradeAssay& record, const std::string& base, const CWriteGuard& guard)
{
    const std::string stem = BaseOf(base);
    // "adir/" would give the hidden adir/.cfg.
    const std::string name = stem.substr(stem.find_last_of('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return "cannot write " + base + ": no file name given";
    CWriteGuard own = guard;
    own.Protect(record.m_fileDat.GetFilePath());
    own.Protect(record.m_fileHdr.GetFilePath());
    // The header's name too: without a header it is removed.
    for (const std::string& path : TargetFiles(base)) {
        const std::string why = own.Refusal(path);
        if (!why.empty())
            return "cannot write " + path + ": " + why;
    }
    return "";
}

bool CRecordTrimmer::HeaderBytes(const CComtradeAssay& record, std::string& bytes)
{
    // The load keeps the first 16 MiB of a long header: the copy takes the file's bytes whole.
    const CFile& file = record.m_fileHdr;
    if (file.IsOpen() && file.GetLength() > static_cast<std::int64_t>(CComtradeAssay::kMaxHeaderBytes)) {
        std::vector<char> whole;
        if (!file.ReadAll(whole))
            return false;
        bytes.assign(whole.begin(), whole.end());
        return true;
    }
    bytes.assign(record.m_pHdrText.data(), static_cast<size_t>(record.m_nHdrLen));
    return true;
}

std::vector<std::string> CRecordTrimmer::TargetFiles(const std::string& base)
{
    const std::string stem = BaseOf(base);
    return {stem + ".cfg", stem + ".dat", stem + ".hdr"};
}

bool CRecordTrimmer::Write(const CComtradeAssay& record, int fromPosition, int toPosition, const std::string& base,
                           EType type, const CWriteGuard& guard)
{
    m_strError.clear();
    const int first = std::min(fromPosition, toPosition);
    const int last = std::max(fromPosition, toPosition);
    const int count = record.Timeline().GetCount();
    if (count == 0)
        return Fail("the record holds no samples");
    if (first < 0 || last >= count)
        return Fail(Format("the range %d to %d lies outside the record's %d samples", first, last, count));
    if (std::string refusal = Refusal(record, base, guard); !refusal.empty())
        return Fail(std::move(refusal));
    const std::string stem = BaseOf(base);
    const bool header = !record.m_pHdrText.empty();

    std::vector<std::pair<std::string, std::string>> files;  // target path, bytes
    files.emplace_back(stem + ".cfg", BuildConfig(record, first, last, type));
    if (files.back().second.empty())
        return false;
    files.emplace_back(stem + ".dat", BuildData(record, first, last, type));
    if (files.back().second.empty())
        return false;
    if (header) {
        std::string bytes;
        if (!HeaderBytes(record, bytes))
            return Fail("cannot read the header " + record.m_fileHdr.GetFilePath());
        files.emplace_back(stem + ".hdr", std::move(bytes));
    }

    // Every file is complete beside its target before any target is replaced; a folder in a target's
    // place stops it there, before the renames.
    std::vector<std::unique_ptr<CFileReplacer>> writers;
    for (const auto& [path, bytes] : files) {
        writers.push_back(std::make_unique<CFileReplacer>());
        CFileReplacer& writer = *writers.back();
        if (!writer.Open(path) || !writer.Write(bytes) || !writer.Finish())
            return Fail(writer.Error());
    }
    for (const std::unique_ptr<CFileReplacer>& writer : writers)
        if (!writer->Commit())
            return Fail(writer->Error());
    // A header left from an earlier record of that name would be read with this one.
    if (!header)
        ::unlink((stem + ".hdr").c_str());
    return true;
}
