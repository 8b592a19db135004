#include "record/RecordTrimmer.h"

#include "diagram/SampleTimeline.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "platform/Format.h"
#include "platform/NumberText.h"
#include "record/ComtradeAssay.h"
#include "record/TextEncoding.h"
#include "record/TolerantConfig.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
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

// first + seconds as day/month/year,hour:minute:second with microseconds. The microseconds are rounded down, so
// that the trigger offset of the new record is never shorter than the exact one and its trigger index, which
// truncates, stays on the same sample.
std::string ShiftedTimeText(const CComtradeTime& first, double seconds)
{
    std::tm tm{};
    tm.tm_year = first.m_nYear - 1900;
    tm.tm_mon = first.m_nMonth - 1;
    tm.tm_mday = first.m_nDay;
    tm.tm_hour = first.m_nHour;
    tm.tm_min = first.m_nMinute;
    tm.tm_sec = static_cast<int>(std::trunc(first.m_dSecond));
    long long whole = static_cast<long long>(timegm(&tm));
    const double fraction = (first.m_dSecond - std::trunc(first.m_dSecond)) + seconds;
    const double carry = std::floor(fraction);
    whole += static_cast<long long>(carry);
    long long micros = static_cast<long long>(std::floor((fraction - carry) * 1e6 + 1e-3));
    if (micros >= 1000000) {
        micros -= 1000000;
        ++whole;
    }
    const std::time_t t = static_cast<std::time_t>(whole);
    std::tm out{};
    gmtime_r(&t, &out);
    return Format("%02d/%02d/%04d,%02d:%02d:%02d.%06lld", out.tm_mday, out.tm_mon + 1, out.tm_year + 1900, out.tm_hour,
                  out.tm_min, out.tm_sec, micros);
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
        const std::string ext = base.substr(base.size() - 4);
        if (ext == ".cfg" || ext == ".CFG")
            return base.substr(0, base.size() - 4);
    }
    return base;
}

std::string ErrnoText()
{
    return std::strerror(errno);
}

// A new file beside path holding bytes; returns its name, or "" with why set.
std::string WriteTemporary(const std::string& path, const std::string& bytes, std::string& why)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = Format("%s.tmp%d-%d", path.c_str(), static_cast<int>(getpid()), attempt);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            why = ErrnoText();
            return "";
        }
        size_t done = 0;
        bool ok = true;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                done += static_cast<size_t>(n);
        }
        // A full disk may show only when the data reach it.
        if (ok && ::fsync(fd) != 0)
            ok = false;
        if (!ok)
            why = ErrnoText();
        if (::close(fd) != 0 && ok) {
            ok = false;
            why = ErrnoText();
        }
        if (ok)
            return temp;
        ::unlink(temp.c_str());
        return "";
    }
    why = "no free temporary name";
    return "";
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
    // The lines of a record read tolerantly hold a multiplier from 1999 on, 2013 included.
    const bool is1999 = record.m_strRevYear == "1999" || (record.m_bTolerantData && record.m_configExtras.revision >= 1999 &&
                                                          record.m_configExtras.timeMult.has_value());
    if (static_cast<long long>(lines.size()) < tt + 8 + (is1999 ? 1 : 0)) {
        Fail("the record's configuration is not loaded");
        return "";
    }
    auto line = [&lines](long long n) -> const std::string& { return lines[static_cast<size_t>(n - 1)]; };

    std::string out = IdLine(line(1)) + kEol;
    const bool oldChannels = TextToInt(record.m_strRevYear) < 1999;
    for (long long n = 2; n <= tt + 2; ++n) {
        const bool analog = n >= 3 && n < 3 + record.m_nAnalogCh;
        out += (analog && oldChannels ? AnalogLine1999(line(n)) : line(n)) + kEol;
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
        const CSampleTimeline& tl = record.Timeline();
        const double mult = is1999 && record.m_dTimeMult > 0.0 ? record.m_dTimeMult : 1.0;
        shift = static_cast<double>(tl.GetTime(first) - tl.GetTime(0)) * mult * 1e-6;
    }
    out += ShiftedTimeText(record.m_tmFirst, shift) + kEol;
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
    // A 1999 record holds integer samples only: float ones cannot be kept unchanged.
    for (const CAnalogObj* ch : analog)
        if (ch->IsFloat()) {
            Fail(Format("channel %s: float samples do not fit a 1999 record", ch->m_strName.c_str()));
            return "";
        }
    for (int i = first; i <= last; ++i) {
        const std::int64_t number = i - first + 1;
        const std::int64_t time = tl.GetTime(i) - t0;
        if (time < 0 || (type == EType::Binary && time > 0xFFFFFFFFLL)) {
            Fail(Format("the time stamp of sample %lld does not fit the data file",
                        static_cast<long long>(tl.GetSample(i))));
            return "";
        }
        if (type == EType::Ascii) {
            out += std::to_string(number) + "," + std::to_string(time);
            for (const CAnalogObj* ch : analog)
                out += "," + std::to_string(ch->GetRaw(i));
            for (const CDigitalObj* ch : digital)
                out += "," + std::to_string(ch->GetState(i));
            out += kEol;
            continue;
        }
        PutU32(out, static_cast<std::uint32_t>(number));
        PutU32(out, static_cast<std::uint32_t>(time));
        for (const CAnalogObj* ch : analog) {
            const int v = ch->GetRaw(i);
            // The reader takes the 16 bits as signed when the channel's minimum is below 0.
            const bool fits = ch->GetMin() < 0 ? (v >= -32768 && v <= 32767) : (v >= 0 && v <= 65535);
            if (!fits) {
                Fail(Format("channel %s: value %d does not fit 16 bits", ch->m_strName.c_str(), v));
                return "";
            }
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

bool CRecordTrimmer::Write(const CComtradeAssay& record, int fromPosition, int toPosition, const std::string& base,
                           EType type)
{
    m_strError.clear();
    const int first = std::min(fromPosition, toPosition);
    const int last = std::max(fromPosition, toPosition);
    const int count = record.Timeline().GetCount();
    if (count == 0)
        return Fail("the record holds no samples");
    if (first < 0 || last >= count)
        return Fail(Format("the range %d to %d lies outside the record's %d samples", first, last, count));
    const std::string stem = BaseOf(base);
    if (stem.empty())
        return Fail("no file name given");

    std::vector<std::pair<std::string, std::string>> files;  // target path, bytes
    files.emplace_back(stem + ".cfg", BuildConfig(record, first, last, type));
    if (files.back().second.empty())
        return false;
    files.emplace_back(stem + ".dat", BuildData(record, first, last, type));
    if (files.back().second.empty())
        return false;
    const bool header = !record.m_pHdrText.empty();
    if (header)
        files.emplace_back(stem + ".hdr", std::string(record.m_pHdrText.data(), static_cast<size_t>(record.m_nHdrLen)));

    // A folder in a target's place would stop the renames half way, with some targets already replaced.
    for (const auto& [path, bytes] : files) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return Fail("cannot write " + path + ": it is a folder");
    }
    // Every file is complete beside its target before any target is replaced.
    std::vector<std::string> temps;
    for (const auto& [path, bytes] : files) {
        std::string why;
        std::string temp = WriteTemporary(path, bytes, why);
        if (temp.empty()) {
            for (const std::string& t : temps)
                ::unlink(t.c_str());
            return Fail("cannot write " + path + ": " + why);
        }
        temps.push_back(std::move(temp));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (::rename(temps[i].c_str(), files[i].first.c_str()) != 0) {
            const std::string why = ErrnoText();
            for (size_t j = i; j < temps.size(); ++j)
                ::unlink(temps[j].c_str());
            return Fail("cannot replace " + files[i].first + ": " + why);
        }
    }
    // A header left from an earlier record of that name would be read with this one.
    if (!header)
        ::unlink((stem + ".hdr").c_str());
    return true;
}
