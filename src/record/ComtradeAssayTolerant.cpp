// The tolerant reading: configurations the strict steps refuse, and single-file records.
#include "record/ComtradeAssay.h"

#include "platform/Format.h"
#include "platform/NumberText.h"
#include "record/CffFile.h"
#include "record/TolerantConfig.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// A header section kept as the header file would be: whole lines within the limit, then the note.
void KeepHeader(CComtradeAssay& record, const std::string& text)
{
    std::vector<char> bytes(text.begin(), text.end());
    if (bytes.size() > CComtradeAssay::kMaxHeaderBytes) {
        const auto kept = bytes.begin() + static_cast<std::ptrdiff_t>(CComtradeAssay::kMaxHeaderBytes);
        const auto lastBreak = std::find(std::make_reverse_iterator(kept), bytes.rend(), '\n');
        bytes.erase(lastBreak == bytes.rend() ? kept : lastBreak.base(), bytes.end());
        if (!bytes.empty() && bytes.back() != '\n')
            bytes.push_back('\n');
        const char* note = CComtradeAssay::kHeaderCutNote;
        bytes.insert(bytes.end(), note, note + std::strlen(note));
    }
    record.m_nHdrLen = static_cast<int>(bytes.size());
    bytes.push_back('\0');
    record.m_pHdrText = std::move(bytes);
}

// Whether a .cff's data section holds text: its own line says so, or else the configuration's type.
bool IsCffDataText(const CCffFile& cff, const SConfigExtras& extras)
{
    if (cff.DatType() == "ASCII")
        return true;
    if (cff.DatType().rfind("BINARY", 0) == 0 || cff.DatType() == "FLOAT32")
        return false;
    return extras.dataType == EDataType::Ascii;
}

}  // namespace

int CComtradeAssay::ReadCffData(const std::vector<char>& dat, bool text, CRepairList& repairs)
{
    // The section's own line decides how its bytes are read; a configuration that says otherwise is
    // noted (FLOAT32 values may come as text with fractions).
    const bool floatText = text && m_configExtras.dataType == EDataType::Float32;
    if (text != (m_nFileType == 1) && !floatText)
        repairs.Add(0, "data section of another type than the configuration's", GetFileTypeText(),
                    text ? "read as ASCII" : "read as BINARY");
    m_nFileType = text ? 1 : 2;
    if (!text)
        return DecodeBinaryData(dat.data(), dat.size());
    const int code = DecodeAsciiData(dat.data(), dat.size());
    // A trim writes such values' text as it was.
    if (code == 0 && HasFractionalValues())
        m_keptAsciiData = dat;
    return code;
}

bool CComtradeAssay::IsCffPath(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".cff";
}

int CComtradeAssay::RunSamplesPerCycle(double rate) const
{
    // A run is analysed as a whole record at its rate would be: with a harmonic to show and a window
    // of bounded length.
    const int N = m_nLineFreq > 0 ? TruncToInt(rate / m_nLineFreq) : 0;
    return N / 2 - 1 >= 1 && N <= kMaxSamplesPerCycle ? N : 0;
}

void CComtradeAssay::ApplyRateChanges()
{
    m_rateSegments.Clear();
    for (const SSampleRate& r : m_configExtras.rates)
        m_rateSegments.Add(static_cast<int>(std::clamp<long long>(r.lastSample, 0, std::numeric_limits<int>::max())), r.rate);
    // The first analysed run's window length stands for the record's; the harmonics are the most that
    // any analysed run holds, each run analysing those its own window can.
    int first = 0;
    int harmonics = 0;
    for (const SRateSegment& s : m_rateSegments.Segments()) {
        const int N = RunSamplesPerCycle(s.rate);
        if (N == 0)
            continue;
        if (first == 0)
            first = N;
        harmonics = std::max(harmonics, std::min(N / 2 - 1, 15));
    }
    m_nSamplesPerCycle = first;
    m_nMaxHarmonic = harmonics;
    m_nTriggerSample = TriggerPositionAt(0.0);
}

void CComtradeAssay::RateFromTimeStamps()
{
    // Recorders stamp their clock's microsecond, so the steps of a steady rate vary by a count or
    // two: the steps are one rate while each lies within 1 % of their mean.
    if (m_nLineFreq <= 0)
        return;  // without a cycle nothing is analysed, whatever the rate
    const int n = m_timeline.GetCount();
    const double span = n >= 2 ? static_cast<double>(m_timeline.GetTime(n - 1) - m_timeline.GetTime(0)) : 0.0;
    const double mean = span / std::max(n - 1, 1);
    bool regular = mean > 0.0;
    for (int i = 1; regular && i < n; ++i)
        regular = std::fabs(static_cast<double>(m_timeline.GetTime(i) - m_timeline.GetTime(i - 1)) - mean) <= 0.01 * mean;
    const long long line = m_configExtras.rateCountLine;
    if (!regular) {
        m_dataRepairs.Add(line, "no sampling rate (0 rates)", "time stamps without one step between them", "not analysed");
        return;
    }
    const double mult = m_dTimeMult > 0.0 ? m_dTimeMult : 1.0;
    m_dSampRate = 1e6 / (mean * mult);
    m_nSamplesPerCycle = TruncToInt(m_dSampRate / m_nLineFreq);
    m_nMaxHarmonic = std::min(m_nSamplesPerCycle / 2 - 1, 15);
    m_nTriggerSample = TriggerPositionAt(static_cast<double>(static_cast<long long>(m_nSamplesPerCycle) * m_nLineFreq));
    m_dataRepairs.Add(line, "no sampling rate (0 rates)", Format("time stamps every %g us", mean * mult),
                      Format("read at %g Hz, %d samples a cycle", m_dSampRate, m_nSamplesPerCycle));
}

void CComtradeAssay::NoteShortData(CRepairList& repairs) const
{
    const int read = m_timeline.GetCount();
    if (m_nEndSamp <= 0 || read >= m_nEndSamp)
        return;
    const long long line = m_configExtras.rateCountLine > 0
                               ? m_configExtras.rateCountLine + static_cast<long long>(m_configExtras.rates.size())
                               : 0;
    repairs.Add(line, "data shorter than the samples the configuration gives", Format("%d samples", m_nEndSamp),
                Format("read the %d whole records there are", read));
}

int CComtradeAssay::LoadTolerant(const std::string& path, CRepairList& repairs)
{
    repairs.Clear();
    CFile file;
    if (!file.Open(path))
        return kCannotOpen;
    Reset();
    m_configExtras = SConfigExtras{};
    m_strFileName = file.GetFileName();
    m_bTolerantData = true;
    const bool singleFile = IsCffPath(path);
    int code = 0;
    try {
        std::vector<char> bytes;
        if (file.GetLength() == 0 || (!singleFile && file.GetLength() > kMaxConfigBytes) || !file.ReadAll(bytes) || bytes.empty())
            return 1;
        CCffFile cff;
        long long firstLine = 1;
        if (singleFile && cff.Split(bytes.data(), bytes.size())) {
            // The strict reading takes separate files only: a sound .cff is read with this one repair.
            repairs.Add(0, "one-file record", "file type sections", "read as its configuration, data and header files");
            repairs.Append(cff.Repairs());
            if (cff.Cfg().size() > static_cast<std::size_t>(kMaxConfigBytes))
                return 1;
            m_pCfgBuf.assign(cff.Cfg().begin(), cff.Cfg().end());
            firstLine = cff.CfgFirstLine();
        } else {
            m_pCfgBuf = std::move(bytes);
        }
        m_nCfgLen = static_cast<int>(m_pCfgBuf.size());

        // The header's text shares the configuration's encoding, and helps to find it.
        if (singleFile && cff.HasHdr())
            KeepHeader(*this, cff.Hdr());
        else if (!singleFile)
            ReadHeaderFile(file);
        m_strEncoding = ChooseEncoding();
        CTolerantConfig config;
        config.Read(m_pCfgBuf.data(), m_pCfgBuf.size(), firstLine, m_strEncoding);
        repairs.Append(config.Repairs());
        m_configExtras = config.Extras();
        code = ParseConfigLines(config.Lines());
        // The strict steps read the multiplier of 1999 records only; a 2013 record's counts as well.
        if (code == 0 && m_dTimeMult <= 0.0 && m_configExtras.timeMult && *m_configExtras.timeMult > 0.0)
            m_dTimeMult = *m_configExtras.timeMult;
        if (code == 0) {
            if (m_configExtras.HasRateChanges())
                ApplyRateChanges();
            if (singleFile && (!cff.HasDat() || !cff.IsDatReadable() || cff.Dat().empty()))
                code = 28;  // no data, as without a data file
            else if (singleFile)
                code = ReadCffData(cff.Dat(), IsCffDataText(cff, m_configExtras), repairs);
            else {
                OpenDataFile(file);
                code = ReadData();
            }
            if (code == 0)
                NoteShortData(repairs);
        }
    } catch (const std::bad_alloc&) {
        code = kOutOfMemory;
    } catch (const std::length_error&) {
        code = kOutOfMemory;
    }
    repairs.Append(m_dataRepairs);
    repairs.SortByLine();
    if (code == kOutOfMemory)
        Reset();
    if (code != 0)
        DeleteGroups();
    return code;
}
