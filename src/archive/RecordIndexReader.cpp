/*
 * Loads one record file and condenses it into the row that the store writes. Read parses the file
 * name first, so a file that cannot be loaded still keeps its name fields. Load then picks the
 * strict or the tolerant reading and returns a code; only code 0 leads on to the record fields,
 * the channels and the disturbance summary. Running out of memory at any of these steps becomes a
 * code in the row as well.
 */
#include "archive/RecordIndexReader.h"

#include "diagram/ObjGroup.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "power/DisturbanceSummary.h"
#include "power/PhaseSetFinder.h"
#include "record/ComtradeAssay.h"
#include "record/RepairList.h"
#include "record/TextEncoding.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <unordered_map>

namespace {

std::string IsoTime(const CComtradeTime& t)
{
    // Microseconds as the configuration writes them; nanoseconds stay in the record.
    char text[96];
    // The width of 9 pads the seconds with zeros, so 2.5 is written as "02.500000". All fields
    // having fixed widths is what lets the search compare start as text.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%09.6f", t.m_nYear, t.m_nMonth, t.m_nDay, t.m_nHour,
                  t.m_nMinute, t.m_dSecond);
    return text;
}

// These words are stored in the index, so changing one leaves rows already written with the old
// word.
const char* KindName(int kind)
{
    switch (kind) {
    case kKindVoltage: return "voltage";
    case kKindCurrent: return "current";
    case kKindFrequency: return "frequency";
    case kKindDigital: return "status";
    default: break;
    }
    return "other";
}

// The unit stays empty here; AddChannels fills it for analog channels only.
SArchiveChannel ChannelOf(const CObj& ch, int kind)
{
    SArchiveChannel channel;
    channel.index = ch.GetIndex();
    channel.name = ch.GetName();
    channel.phase = ch.GetPhase();
    channel.circuit = ch.GetCircuit();
    channel.kind = KindName(kind);
    return channel;
}

}  // namespace

SArchiveRow CRecordIndexReader::Read(const std::string& pathBytes)
{
    SArchiveRow row;
    row.pathBytes = pathBytes;
    row.name = CFileNameFields::Parse(std::filesystem::path(pathBytes).filename().string());
    try {
        CComtradeAssay record;
        row.code = Load(record, pathBytes, row);
        if (row.code != 0)
            return row;
        row.loaded = true;
        AddRecordFields(record, row);
        AddChannels(record, row);
        AddSummary(record, row);
    } catch (const std::bad_alloc&) {
        // loaded may already be true when memory runs out, so it is taken back; the store then
        // leaves the record fields as NULL even if some were filled.
        row.loaded = false;
        row.reading = "none";
        row.code = CComtradeAssay::kOutOfMemory;
    }
    return row;
}

int CRecordIndexReader::Load(CComtradeAssay& record, const std::string& path, SArchiveRow& row)
{
    const int strict = record.Load(path);
    // Values written with fractions read as integers in the strict reading; the tolerant one reads them exactly.
    if (strict == 0 && !record.HasFractionalValues()) {
        row.reading = "strict";
        row.repairs = static_cast<std::int64_t>(record.TextRepairs().Count());
        return 0;
    }
    // A file that cannot be opened or does not fit would fail the same way again.
    if (strict < 0)
        return strict;
    CRepairList repairs;
    // The strict code is the one reported when both readings fail. If strict gave 0 and only the
    // tolerant reading failed, 1 stands in, because Read takes 0 as loaded.
    if (record.LoadTolerant(path, repairs) != 0)
        return strict != 0 ? strict : 1;
    row.reading = "tolerant";
    row.repairs = static_cast<std::int64_t>(repairs.Count());
    return 0;
}

void CRecordIndexReader::AddRecordFields(const CComtradeAssay& record, SArchiveRow& row)
{
    row.station = record.m_strStationName;
    row.device = record.m_strRecDevId;
    row.revision = record.m_strRevYear;
    row.start = IsoTime(record.m_tmFirst);
    row.trigger = IsoTime(record.m_tmTrigger);
    row.rate = record.m_dSampRate;
    row.samples = record.m_nEndSamp;
    row.analog = record.m_nAnalogCh;
    row.status = record.m_nDigitalCh;
    row.encoding = CTextEncoding::DisplayName(record.TextEncoding());
    // Samples count from 0, so 4000 samples span 0 to 3999. With one sample or none there is no
    // span, and duration stays empty.
    const int last = record.m_nEndSamp - 1;
    if (last > 0) {
        const double seconds = record.SecondsBetween(0, last);
        // An infinite or NaN span is left out, so the column holds NULL.
        if (std::isfinite(seconds))
            row.duration = seconds;
    }
}

void CRecordIndexReader::AddChannels(const CComtradeAssay& record, SArchiveRow& row)
{
    // The kind is the group's; the order the configuration's.
    std::unordered_map<const CObj*, int> kinds;
    record.ForEachObject(EGroupFilter::Analog,
                         [&kinds](CObjGroup& group, CObj& object) { kinds[&object] = group.m_nKind; });
    for (const CAnalogObj* ch : record.AnalogChannels()) {
        const auto kind = kinds.find(ch);
        // An analog channel that no group holds is stored as "other".
        SArchiveChannel channel = ChannelOf(*ch, kind == kinds.end() ? kKindOther : kind->second);
        channel.unit = ch->GetUnit();
        row.channels.push_back(std::move(channel));
    }
    // Status channels follow all the analog ones, so the row's order is not that of a single
    // running channel number.
    for (const CDigitalObj* ch : record.DigitalChannels())
        row.channels.push_back(ChannelOf(*ch, kKindDigital));
}

void CRecordIndexReader::AddSummary(const CComtradeAssay& record, SArchiveRow& row)
{
    const CPowerSystem system = CPhaseSetFinder::Find(record);
    const CDisturbanceSummary::SResult summary = CDisturbanceSummary(record, system).Summarise();
    row.faultType = summary.faultType;
    // Without an inception found, the optional stays empty and is stored as NULL, which keeps it
    // apart from an inception at 0 ms.
    if (summary.inception)
        row.inceptionMs = summary.inception->msFromTrigger;
    row.durationMs = summary.durationMs;
    for (const CDisturbanceSummary::SPeak& peak : summary.peaks)
        if (!row.peakCurrent || std::fabs(peak.value) > *row.peakCurrent)
            row.peakCurrent = std::fabs(peak.value);
}
