/*
 * Turns a COMTRADE configuration and its companion data file into one record held in memory, and
 * answers questions about its groups, cursors, points and timing. Load runs the sequence: Reset
 * empties the previous record, LoadConfig fills the fields, OpenDataFile finds the data beside the
 * configuration, and ReadData picks the ASCII or binary reader. Each reader lets a CDataDecoder
 * work on this record and, on code 0, passes the decoder's pieces to FinishData. The group list
 * owns the channels, so the pointers handed out from it last only until Reset or DeleteGroups.
 */
#include "record/ComtradeAssay.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "record/CompanionFile.h"
#include "record/TextDecoder.h"
#include "record/TolerantReading.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>

CComtradeAssay::CComtradeAssay()
{
    // Two points exist from the start because GetPointDelta reads indexes 0 and 1 without checking
    // that they were added.
    m_arrPoints.Add(CPoint{});
    m_arrPoints.Add(CPoint{});
}

CComtradeAssay::~CComtradeAssay() = default;

void CComtradeAssay::Reset()
{
    m_dSampRate = 0.0;
    m_nRates = 0;
    m_rateSegments.Clear();
    m_nEndSamp = 0;
    m_tmFirst.SetFields(0, 0, 0, 0, 0, 0.0);
    m_tmTrigger.SetFields(0, 0, 0, 0, 0, 0.0);
    m_dTimeMult = 0.0;
    m_bNanoStamps = false;
    m_arrFractionCounts.clear();
    m_nFileType = 1;
    m_lstGroups.RemoveAll();
    // These pointers refer into the list just emptied, which owned the groups, so they are cleared
    // with it.
    m_pCurGroup = nullptr;
    m_pCurAnalog = nullptr;
    m_pCurDigital = nullptr;
    m_pTriggerObj = nullptr;
    // The lines may view m_pCfgBuf, so they go before the buffer does.
    m_saLines.clear();
    m_fileDat.Close();
    m_fileHdr.Close();
    m_pCfgBuf.clear();
    // clear() alone keeps the capacity; shrinking asks for the memory of a large record to be
    // given back before the next is read.
    m_pCfgBuf.shrink_to_fit();
    m_nCfgLen = 0;
    m_pDatBuf.clear();
    m_pDatBuf.shrink_to_fit();
    m_nDatLen = 0;
    m_keptAsciiData.clear();
    m_keptAsciiData.shrink_to_fit();
    m_pHdrText.clear();
    m_pHdrText.shrink_to_fit();
    m_nHdrLen = 0;
    m_timeline.Clear();
    m_bMaxRmsReady = false;
    // What a tolerant reading kept aside belongs to that reading only.
    m_configExtras = SConfigExtras();
    m_bTolerantData = false;
    m_dataRepairs.Clear();
    m_strEncoding.clear();
    m_textRepairs.Clear();
}

void CComtradeAssay::DeleteGroups()
{
    m_lstGroups.RemoveAll();
    m_pCurGroup = nullptr;
    m_pCurAnalog = nullptr;
    m_pCurDigital = nullptr;
    m_pTriggerObj = nullptr;
    // Reset leaves the line frequency as it is, so a failed load gets the default of 60 back only
    // here.
    m_nLineFreq = 60;
}

int CComtradeAssay::Load(const std::string& cfgPath)
{
    CFile cfg;
    if (!cfg.Open(cfgPath))
        return kCannotOpen;
    // Reset comes after the file has opened, so a path that cannot be opened leaves the record
    // already loaded untouched.
    Reset();
    int code = 0;
    try {
        if (cfg.GetLength() > kMaxConfigBytes) {
            m_strFileName = cfg.GetFileName();
            code = 1;
        } else {
            code = LoadConfig(cfg);
        }
        if (code == 0) {
            // The result is not tested here: ReadData runs either way, and its code becomes that
            // of the load.
            OpenDataFile(cfg);
            code = ReadData();
        }
    } catch (const std::bad_alloc&) {
        code = kOutOfMemory;
    } catch (const std::length_error&) {
        code = kOutOfMemory;  // a buffer larger than a container can hold
    }
    if (code == kOutOfMemory)
        Reset();  // gives the half-read buffers back
    if (code != 0)
        DeleteGroups();
    return code;
}

bool CComtradeAssay::OpenDataFile(const CFile& cfg)
{
    const std::string path = FindCompanionFile(cfg.GetFilePath(), "dat");
    return !path.empty() && m_fileDat.Open(path);
}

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
        // The search runs backwards from the last byte within the limit. base() of the break found
        // points just past it, so erasing from there keeps the line feed: with a limit of 10 and
        // the last break at index 6, bytes 0 to 6 stay. Without any break the cut falls at the
        // limit itself, and a line feed is added so that the note still starts its own line.
        const auto lastBreak = std::find(std::make_reverse_iterator(kept), bytes.rend(), '\n');
        bytes.erase(lastBreak == bytes.rend() ? kept : lastBreak.base(), bytes.end());
        if (!bytes.empty() && bytes.back() != '\n')
            bytes.push_back('\n');
        bytes.insert(bytes.end(), kHeaderCutNote, kHeaderCutNote + std::strlen(kHeaderCutNote));
    }
    // The length is taken before the closing zero byte is added, so it counts the text and any cut
    // note but not the terminator.
    m_nHdrLen = static_cast<int>(bytes.size());
    bytes.push_back('\0');
    m_pHdrText = std::move(bytes);
    return true;
}

int CComtradeAssay::ReadData()
{
    return m_nFileType == 1 ? ReadAsciiData() : ReadBinaryData();
}

bool CComtradeAssay::ReportProgress(double fraction)
{
    // Without a handler the load simply goes on; only a handler returning false stops it.
    return !m_fnProgress || m_fnProgress(std::clamp(fraction, 0.0, 1.0));
}

int CComtradeAssay::ReadAsciiData()
{
    CDataDecoder decoder(*this, DecodeSettings());
    const int code = decoder.ReadAscii(m_fileDat);
    return code != 0 ? code : FinishData(decoder.TakePieces());
}

int CComtradeAssay::ReadBinaryData()
{
    CDataDecoder decoder(*this, DecodeSettings());
    const int code = decoder.ReadBinary(m_fileDat);
    return code != 0 ? code : FinishData(decoder.TakePieces());
}

CDataDecoder::Settings CComtradeAssay::DecodeSettings()
{
    // The decoder's own share is scaled to the reading part of the bar: half the data read reports
    // 0.4 * 0.5 = 0.2. The callback captures this record, so the settings must not outlive it.
    return {m_nReadChunkBytes, m_memoryBudget, [this](double share) { return ReportProgress(kReadShare * share); }};
}

int CComtradeAssay::DecodeAsciiData(const char* data, std::size_t size)
{
    CDataDecoder decoder(*this, DecodeSettings());
    const int code = decoder.DecodeAscii(data, size);
    return code != 0 ? code : FinishData(decoder.TakePieces());
}

int CComtradeAssay::DecodeBinaryData(const char* data, std::size_t size)
{
    CDataDecoder decoder(*this, DecodeSettings());
    const int code = decoder.DecodeBinary(data, size);
    return code != 0 ? code : FinishData(decoder.TakePieces());
}

std::optional<std::string_view> CComtradeAssay::Line(long long n) const
{
    // The range is checked on the signed number, before the cast, so 0 or a negative n cannot wrap
    // round to a huge index.
    if (n < 1 || n > static_cast<long long>(m_saLines.size()))
        return std::nullopt;
    return m_saLines[static_cast<size_t>(n - 1)];
}

void CComtradeAssay::SetInstantaneousAll(bool instantaneous)
{
    ForEachGroup(EGroupFilter::Analog, [instantaneous](CObjGroup& group) {
        group.SetInstantaneous(instantaneous);
        for (CObj* object : group.m_lstObjects)
            object->SetInstantaneous(instantaneous);
    });
}

void CComtradeAssay::SetShowPrimaryAll(bool primary)
{
    // The first group is passed over by its place in the list, whatever its kind. Digital and
    // trigger groups further on take the flag themselves, but their objects do not.
    bool first = true;
    for (CObjGroup* group : m_lstGroups) {
        if (first) {
            first = false;
            continue;
        }
        group->SetShowPrimary(primary);
        if (group->m_nKind == kKindDigital || group->m_nKind == kKindTrigger)
            continue;
        for (CObj* object : group->m_lstObjects)
            object->SetShowPrimary(primary);
    }
}

void CComtradeAssay::ResetCursors()
{
    if (m_lstGroups.IsEmpty())
        return;
    const CRect plot = m_lstGroups.GetHead()->GetPlotRect();
    // The cursors go to one and two thirds of the first group's plot width: a plot from 60 to 360
    // puts them at 160 and 260.
    const int x1 = plot.left + (plot.right - plot.left) / 3;
    const int x2 = plot.left + 2 * (plot.right - plot.left) / 3;
    bool first = true;
    for (CObjGroup* group : m_lstGroups) {
        if (first) {
            first = false;
            continue;
        }
        if (group->m_nKind == kKindTrigger)
            continue;
        group->SetCursor1X(x1);
        group->SetCursor2X(x2);
        for (CObj* object : group->m_lstObjects) {
            object->SetCursor1X(x1);
            object->SetCursor2X(x2);
            // Both positions are set before the samples are calculated, so the calculation meets
            // the new places.
            object->CalcCursorSample(1);
            object->CalcCursorSample(2);
        }
    }
}

CObjectEx* CComtradeAssay::FindObject(const std::string& name) const
{
    for (CObjGroup* group : m_lstGroups) {
        // In group mode 1 a group other than the digital one is matched by its own name only, so
        // its channels cannot be found by theirs. The first match in list order wins.
        if (m_nGroupMode == 1 && group->m_nKind != kKindDigital) {
            if (group->m_strName == name)
                return group;
            continue;
        }
        for (CObj* object : group->m_lstObjects)
            if (object->m_strName == name)
                return object;
    }
    return nullptr;
}

void CComtradeAssay::SelectAt(int flags, int x, int y, int dx, int dy)
{
    for (CObjGroup* group : m_lstGroups) {
        // Every group or object gets the call, with no stop at a first hit. Unlike ForEachRow,
        // mode 1 here addresses the digital group as a whole too.
        if (m_nGroupMode == 1) {
            group->SelectAt(flags, x, y, dx, dy);
            continue;
        }
        for (CObj* object : group->m_lstObjects)
            object->SelectAt(flags, x, y, dx, dy);
    }
}

void CComtradeAssay::AddPointPair(const CPoint& pt)
{
    m_arrPoints.Add(pt);
    m_arrPoints.Add(pt);
}

void CComtradeAssay::SetPoint(int i, const CPoint& pt)
{
    m_arrPoints.SetAt(i, pt);
}

CPoint CComtradeAssay::GetPoint(int i) const
{
    return m_arrPoints.GetAt(i);
}

CPoint CComtradeAssay::GetPointDelta() const
{
    const CPoint a = m_arrPoints.GetAt(0);
    const CPoint b = m_arrPoints.GetAt(1);
    return CPoint{b.x - a.x, b.y - a.y};
}

void CComtradeAssay::StorePoint(int place, const CPoint& pt)
{
    // Places 2 and 3 share the third slot, so the later call overwrites the earlier; other places
    // are ignored.
    if (place == 0 || place == 1)
        m_ptStored[place] = pt;
    else if (place == 2 || place == 3)
        m_ptStored[2] = pt;
}

std::vector<CAnalogObj*> CComtradeAssay::AnalogChannels() const
{
    std::vector<CAnalogObj*> out;
    // The cast is unchecked: it relies on groups that pass the analog filter holding only
    // CAnalogObj objects.
    ForEachObject(EGroupFilter::Analog, [&out](CObjGroup&, CObj& object) { out.push_back(static_cast<CAnalogObj*>(&object)); });
    return out;
}

std::vector<CDigitalObj*> CComtradeAssay::DigitalChannels() const
{
    std::vector<CDigitalObj*> out;
    ForEachObject(EGroupFilter::Digital, [&out](CObjGroup&, CObj& object) { out.push_back(static_cast<CDigitalObj*>(&object)); });
    return out;
}

std::string CComtradeAssay::GetFileTypeText() const
{
    // The 32-bit types are known only to the tolerant reading, which keeps the type as written.
    if (m_nFileType == 1)
        return "ASCII";
    switch (m_configExtras.dataType) {
    case EDataType::Binary32:
        return "BINARY32";
    case EDataType::Float32:
        return "FLOAT32";
    default:
        return "BINARY";
    }
}

bool CComtradeAssay::HasConfiguredRate() const
{
    // A tolerant reading of "0 rates" finds its rate from the time stamps: those time the samples.
    return m_dSampRate > 0.0 && !(m_bTolerantData && m_configExtras.rateCount == 0);
}

double CComtradeAssay::MicrosPerStamp() const
{
    // A multiplier of zero or less counts as 1. With multiplier 1, a nanosecond stamp gives 0.001
    // microseconds.
    return (m_dTimeMult > 0.0 ? m_dTimeMult : 1.0) * (m_bNanoStamps ? 1e-3 : 1.0);
}

double CComtradeAssay::SecondsBetween(int from, int to) const
{
    if (m_rateSegments.HasChanges())
        return m_rateSegments.SecondsAt(to) - m_rateSegments.SecondsAt(from);
    // The fraction of the rate is dropped: at 4800.5, 2400 positions last 2400 / 4800 = 0.5 s. The
    // result is negative when to lies before from.
    const double wholeRate = std::trunc(m_dSampRate);
    // Written as a negated comparison so that a NaN rate is caught along with rates below 1.
    if (!(wholeRate >= 1.0))
        return std::nan("");
    return (to - from) / wholeRate;
}

CRecordInfo CComtradeAssay::GetRecordInfo() const
{
    CRecordInfo info;
    info.m_nGroupMode = m_nGroupMode;
    info.m_nTriggerSample = m_nTriggerSample;
    info.m_nEndSamp = m_nEndSamp;
    info.m_dSampRate = m_dSampRate;
    info.m_nLineFreq = m_nLineFreq;
    info.m_strTriggerTime = GetTriggerTimeText();
    info.m_bRmsScaleReady = m_bMaxRmsReady;
    // The pointer leads into this record, so the info must not be used after the record is gone;
    // null means a single rate.
    info.m_pRates = m_rateSegments.HasChanges() ? &m_rateSegments : nullptr;
    return info;
}

int CComtradeAssay::LoadTolerant(const std::string& path, CRepairList& repairs)
{
    return CTolerantReading(*this).Load(path, repairs);
}
