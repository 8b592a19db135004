#pragma once

#include "diagram/ObjGroup.h"
#include "diagram/ObjectKind.h"
#include "diagram/RateSegments.h"
#include "diagram/RecordInfo.h"
#include "diagram/SampleTimeline.h"
#include "diagram/WaveScratch.h"
#include "platform/Array.h"
#include "platform/File.h"
#include "platform/Object.h"
#include "platform/OwnedList.h"
#include "platform/Point.h"
#include "platform/Random.h"
#include "record/ComtradeTime.h"
#include "record/ConfigLines.h"
#include "record/ConfigExtras.h"
#include "record/DataDecoder.h"
#include "record/LoadError.h"
#include "record/RepairList.h"
#include "model/RmsBlockBudget.h"
#include "record/RmsScales.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CAnalogObj;
class CDigitalObj;
class CObj;
class CObjectEx;
class CTextDecoder;

// Called while the data file is read with the share done so far (0 to 1); returning false cancels the load.
using LoadProgressFn = std::function<bool(double fraction)>;

// One loaded COMTRADE record: identification, counts, sampling, time stamps, signal groups and the
// raw bytes of its files.
class CComtradeAssay : public CObject {
public:
    // Returned by a load that the progress callback cancelled; not a file error.
    static constexpr int kLoadCancelled = -1;
    // Returned by Load when the configuration file cannot be opened for reading.
    static constexpr int kCannotOpen = -2;
    // Returned by Load when memory ran out while reading or analysing the record (-3 is the viewer's
    // loader's own failure).
    static constexpr int kOutOfMemory = -4;
    // Returned by a load when the data file changed while it was read (another program cut it short).
    static constexpr int kDataChanged = -5;
    // A configuration longer than this cannot be one and fails with code 1 before it is read.
    static constexpr std::int64_t kMaxConfigBytes = std::int64_t{64} << 20;
    // Only so much of a header is read; a longer one keeps its whole lines within it and ends
    // with kHeaderCutNote on a line of its own.
    static constexpr std::size_t kMaxHeaderBytes = std::size_t{16} << 20;
    static constexpr const char* kHeaderCutNote = "[header cut at 16 MiB]\n";
    // Records with longer windows are read without analysis: time and memory would be unbounded.
    static constexpr int kMaxSamplesPerCycle = 1 << 16;

    CComtradeAssay();
    ~CComtradeAssay() override;
    CComtradeAssay(const CComtradeAssay&) = delete;
    CComtradeAssay& operator=(const CComtradeAssay&) = delete;
    const char* GetRuntimeClassName() const override { return "CComtradeAssay"; }

    // Loading, in this order.
    void Reset();
    int LoadConfig(CFile& cfg);
    bool OpenDataFile(const CFile& cfg);
    bool ReadHeaderFile(const CFile& cfg);
    int ReadData();
    int ReadAsciiData();
    int ReadBinaryData();
    // The readers on data bytes held in memory (CDataDecoder), then the analysis.
    int DecodeAsciiData(const char* data, std::size_t size);
    int DecodeBinaryData(const char* data, std::size_t size);
    // The bytes of data decoded per task (0: the readers' own choice); small values split even a small
    // file into many tasks.
    void SetReadChunkBytes(std::size_t bytes) { m_nReadChunkBytes = bytes; }
    // The memory a load may take (by default what the process can still have, asked at each load).
    void SetMemoryBudget(std::optional<std::uint64_t> bytes) { m_memoryBudget = bytes; }
    void DeleteGroups();
    // The whole sequence on a path: 0, a file-error code, kLoadCancelled, kCannotOpen, kOutOfMemory or kDataChanged;
    // the groups are deleted after anything but success.
    int Load(const std::string& cfgPath);

    void SetProgressHandler(LoadProgressFn handler) { m_fnProgress = std::move(handler); }

    // The encoding of the record's texts: "" (the default) lets every load find it from the configuration
    // and header together (CTextEncoding::Detect); else an iconv name that every load takes as it is.
    void SetEncodingChoice(std::string encoding) { m_strEncodingChoice = std::move(encoding); }
    const std::string& EncodingChoice() const { return m_strEncodingChoice; }
    // The encoding the last load read the texts in; every text of the record is UTF-8 from it.
    const std::string& TextEncoding() const { return m_strEncoding; }
    // The texts of the strict reading that held bytes the encoding does not decode (each became U+FFFD).
    const CRepairList& TextRepairs() const { return m_textRepairs; }

    // Record-level parse steps; each returns 0 or a code.
    int ParseIdLine();
    int ParseCountLine();
    int ParseLineFreq();
    int ParseRateCount();
    int ParseSampleRate();
    int ParseTimeLines();
    int ParseFileType();
    int ParseTimeMult();

    // Channel steps.
    int ParseAnalogLines();
    int ParseDigitalLines();
    int AddTriggerGroup();
    int ColourChannels();
    void PlaceAnalogChannel(std::unique_ptr<CAnalogObj> channel);

    // Services over the groups.
    void SetInstantaneousAll(bool instantaneous);
    void SetShowPrimaryAll(bool primary);
    void ResetCursors();
    CObjectEx* FindObject(const std::string& name) const;

    // What the drawing of a row needs to know of the record.
    CRecordInfo GetRecordInfo() const;

    int PerCycle(int value) const { return m_nLineFreq == 0 ? 0 : value / m_nLineFreq; }
    std::string GetStationName() const { return m_strStationName; }
    std::string GetFileTypeText() const;
    std::string GetTriggerTimeText() const { return m_tmTrigger.ToText(); }
    double GetTriggerOffset() const { return DiffSeconds(m_tmTrigger, m_tmFirst); }

    virtual void AddPointPair(const CPoint& pt);
    virtual void SetPoint(int i, const CPoint& pt);
    virtual CPoint GetPoint(int i) const;
    virtual CPoint GetPointDelta() const;
    virtual void SelectAt(int flags, int x, int y, int dx, int dy);
    virtual void DoNothing() {}
    virtual void ReleaseAt(int /*flags*/, int /*x*/, int /*y*/, int /*dx*/, int /*dy*/) {}
    virtual void DragAt(int /*flags*/, int /*x*/, int /*y*/, int /*dx*/, int /*dy*/) {}
    virtual void StorePoint(int place, const CPoint& pt);
    virtual void OnDataRead() {}

    // Visits, in list order, the groups whose kind passes the filter: fn(group); ForEachObject also each
    // of their objects: fn(group, object).
    template <class Fn>
    void ForEachGroup(EGroupFilter filter, Fn&& fn) const
    {
        for (CObjGroup* group : m_lstGroups)
            if (PassesFilter(group->m_nKind, filter))
                fn(*group);
    }
    template <class Fn>
    void ForEachObject(EGroupFilter filter, Fn&& fn) const
    {
        ForEachGroup(filter, [&fn](CObjGroup& group) {
            for (CObj* object : group.m_lstObjects)
                fn(group, *object);
        });
    }

    // The rows a user selects and moves, in list order: in group mode 1 every group but the digital one
    // (one shared diagram each) and the digital group's channels; in group mode 0 every channel.
    template <class Fn>
    void ForEachRow(Fn&& fn) const
    {
        for (CObjGroup* group : m_lstGroups) {
            if (m_nGroupMode == 1 && group->m_nKind != kKindDigital) {
                fn(static_cast<CObjectEx&>(*group));
                continue;
            }
            for (CObj* object : group->m_lstObjects)
                fn(static_cast<CObjectEx&>(*object));
        }
    }
    // The first of those rows that passes the test, or null.
    template <class Fn>
    CObjectEx* FindRow(Fn&& test) const
    {
        for (CObjGroup* group : m_lstGroups) {
            if (m_nGroupMode == 1 && group->m_nKind != kKindDigital) {
                if (test(static_cast<const CObjectEx&>(*group)))
                    return group;
                continue;
            }
            for (CObj* object : group->m_lstObjects)
                if (test(static_cast<const CObjectEx&>(*object)))
                    return object;
        }
        return nullptr;
    }
    // The first row of a channel group: the cursors stand alike in every row, so it tells where.
    const CObj* FirstChannelRow() const
    {
        for (const CObjGroup* group : m_lstGroups)
            if (PassesFilter(group->m_nKind, EGroupFilter::Channels) && !group->m_lstObjects.IsEmpty())
                return group->m_lstObjects.GetHead();
        return nullptr;
    }

    const COwnedList<CObjGroup>& Groups() const { return m_lstGroups; }
    COwnedList<CObjGroup>& Groups() { return m_lstGroups; }
    const CSampleTimeline& Timeline() const { return m_timeline; }
    // The runs of samples at each rate when the rate changes within the record; empty otherwise.
    const CRateSegments& RateSegments() const { return m_rateSegments; }
    // Seconds between two positions: from the runs' own rates when the rate changes, else from the
    // rate in whole samples per second; NaN where the rate gives no time.
    double SecondsBetween(int from, int to) const;
    // Whether the configuration gives the sampling rate that times the samples (else the time stamps do).
    bool HasConfiguredRate() const;
    // Microseconds of one time stamp count: the multiplier in the time stamps' unit.
    double MicrosPerStamp() const;
    // Channels in configuration order.
    std::vector<CAnalogObj*> AnalogChannels() const;
    std::vector<CDigitalObj*> DigitalChannels() const;
    // True when a cycle holds samples enough for a window, so the samples are analysed.
    bool IsAnalysed() const { return m_nSamplesPerCycle > 0; }

    // The largest window RMS of every channel. A load computes it unless told to defer it (the viewer
    // shows the record first and computes it in the background); until it is in, the RMS scales are
    // not known and RMS traces wait.
    void SetDeferMaxRms(bool defer) { m_bDeferMaxRms = defer; }
    bool IsMaxRmsReady() const { return m_bMaxRmsReady; }
    // The scales computed (CRmsScales) become the channels' and their shared diagrams'.
    void ApplyMaxRms(const CRmsScales& scales);
    // Window RMS blocks that drawings missed. Computing one reads the record only; storing it belongs
    // to the thread that draws.
    struct RmsRequest {
        CAnalogObj* channel = nullptr;
        int block = 0;
    };
    // The blocks a drawing noted, as this record's channels, in AnalogChannels() order and each
    // channel's blocks ascending.
    std::vector<RmsRequest> RmsRequestsOf(const std::vector<CWaveScratch::SBlockRequest>& noted) const;
    // Computes requests on all cores and stores them, for callers that draw and wait; false when cancelled.
    bool FillRmsRequests(const std::vector<RmsRequest>& requests, const std::atomic<bool>* cancel);
    // The bytes the RMS blocks of the record's channels keep together (see CRmsBlockBudget); a new
    // picture calls NextPicture on it before it draws.
    CRmsBlockBudget& RmsBlockBudget() const { return *m_pRmsBlockBudget; }
    void SetRmsBlockLimit(std::size_t bytes) { m_pRmsBlockBudget->SetLimit(bytes); }
    // The kept blocks a drawing read (as RmsRequestsOf gives them) count as drawn now: called after the
    // paint, before its missing blocks are stored, so that storing them gives none of these up.
    void MarkRmsBlocksDrawn(const std::vector<RmsRequest>& drawn);
    // Builds, on all cores, what drawing the channels reads besides their samples (their pyramids and
    // status change lists), so that drawing only reads; done once before a record is first drawn, never
    // by a command that draws nothing. Cheap when already done.
    void PrepareDrawing();

public:
    std::string m_strFileName;
    std::string m_strStationName;
    std::string m_strRecDevId;
    std::string m_strRevYear;
    int m_nTotalCh = 0;
    int m_nAnalogCh = 0;
    int m_nDigitalCh = 0;
    int m_nLineFreq = 60;
    int m_nRates = 0;
    double m_dSampRate = 0.0;
    int m_nEndSamp = 0;
    int m_nSamplesPerCycle = 0;
    int m_nMaxHarmonic = 0;
    int m_nTriggerSample = 0;
    CComtradeTime m_tmFirst;
    CComtradeTime m_tmTrigger;
    int m_nFileType = 1;
    double m_dTimeMult = 0.0;
    // A 2013 record whose times have nanoseconds counts its time stamps in nanoseconds.
    bool m_bNanoStamps = false;
    // Per analog channel, how many ASCII values were written with a fraction (the strict reading drops it).
    std::vector<std::size_t> m_arrFractionCounts;
    bool HasFractionalValues() const
    {
        return std::any_of(m_arrFractionCounts.begin(), m_arrFractionCounts.end(), [](std::size_t n) { return n != 0; });
    }
    // The values of the given analog channels (AnalogChannels() order) at positions first .. last as the ASCII
    // data holds their text: texts[k] holds those of channels[k] in order, each ended by a line feed (which no
    // field holds). False, with why, when the data cannot be read again as the load read it (changed since, or
    // not ASCII).
    bool AsciiValueTexts(int first, int last, const std::vector<std::size_t>& channels, std::vector<std::string>& texts,
                         std::string& why) const;
    int m_nTotalWidth = 0;
    int m_nTotalHeight = 0;
    int m_nGroupMode = 0;
    // The configuration's lines while it is parsed; they may view m_pCfgBuf.
    CConfigLines m_saLines;
    COwnedList<CObjGroup> m_lstGroups;
    CObjGroup* m_pCurGroup = nullptr;
    CAnalogObj* m_pCurAnalog = nullptr;
    CDigitalObj* m_pCurDigital = nullptr;
    CObj* m_pTriggerObj = nullptr;
    CArray<CPoint> m_arrPoints;
    CFile m_fileDat;
    CFile m_fileHdr;
    std::vector<char> m_pCfgBuf;
    int m_nCfgLen = 0;
    // Data bytes kept in memory: none after a load, which reads the data file in pieces.
    std::vector<char> m_pDatBuf;
    std::int64_t m_nDatLen = 0;  // the length of the data last decoded
    std::vector<char> m_pHdrText;  // the header bytes followed by one zero byte; empty without a header
    int m_nHdrLen = 0;

    // The tolerant reading (CTolerantReading) on this record.
    int LoadTolerant(const std::string& path, CRepairList& repairs);
    // A single file's ASCII data whose values have fractions, kept for a trim: no data file holds their text.
    void KeepAsciiData(std::vector<char> bytes) { m_keptAsciiData = std::move(bytes); }
    // The strict parse steps over lines already split: 0 or the first step's code.
    int ParseConfigLines(std::vector<std::string> lines);
    // The texts' encoding: the one chosen, else the one the configuration and the header bytes read show.
    void ChooseTextEncoding() { m_strEncoding = ChooseEncoding(); }
    // Several rates: every rate line becomes a run of positions, the window length and the trigger's
    // place follow them.
    void ApplyRateChanges();

    // Set by LoadTolerant: what the strict fields cannot hold (every rate line, the data type, the
    // revision, the 2013 lines).
    SConfigExtras m_configExtras;
    // Set by LoadTolerant: the readers take what the strict reading refuses (time stamps below 0) and
    // note each deviation of the data in m_dataRepairs.
    bool m_bTolerantData = false;
    CRepairList m_dataRepairs;

    // Where the last configuration parse failed: the parse steps note the line and field they were
    // reading when they return a code (a load's other codes leave no note; CLoadError::Describe finds
    // the data line for those).
    const CLoadError& LastLoadFailure() const { return m_loadFailure; }
    // Notes code at line n (counted from 1) and field, and returns code.
    int NoteFailure(int code, long long n, std::string field);
    CLoadError m_loadFailure;

private:
    // The share of the progress bar given to reading; the rest is the analysis.
    static constexpr double kReadShare = 0.4;

    // Line n counted from 1, or nothing when the file has no such line.
    std::optional<std::string_view> Line(long long n) const;
    // Line n with the bytes from 0x80 up that Line drops, for its texts: the fields split alike.
    std::optional<std::string_view> TextLine(long long n) const;
    // The field's bytes as UTF-8 by the lines' encoding; bytes that do not decode are noted at line n as
    // in the field (of the channel, when given).
    std::string DecodeText(long long n, std::string_view bytes, const char* field, const std::string& channel = {});
    // The encoding chosen, else the one the configuration and the header bytes read already show.
    std::string ChooseEncoding() const;
    // The parse steps over m_saLines, whose texts are in linesEncoding; the lines are let go afterwards.
    int ParseLines(const std::string& linesEncoding);
    bool ReportProgress(double fraction);
    // How the readers run: this record's task size, memory budget and progress.
    CDataDecoder::Settings DecodeSettings();
    // The timeline of the decoded samples, then the analysis.
    int FinishData(std::vector<CSampleTimeline::Piece> pieces);
    void PrepareAnalysis(const std::vector<CAnalogObj*>& channels);
    // The trigger's position from its time after the first sample, at the runs' rates or at rate.
    int TriggerPositionAt(double rate) const;
    // No rate lines (nrates 0): the rate the time stamps show when they keep one step, else none.
    void RateFromTimeStamps();
    void PrepareSegmentAnalysis(const std::vector<CAnalogObj*>& channels);
    // The window length of a run at rate, or 0 where the run is not analysed.
    int RunSamplesPerCycle(double rate) const;
    bool HasAnalysedChannel() const;

    CSampleTimeline m_timeline;
    CRateSegments m_rateSegments;
    // The ASCII data of a single-file record whose values have fractions: no data file holds their text.
    std::vector<char> m_keptAsciiData;
    std::string m_strEncodingChoice;
    std::string m_strEncoding;
    CRepairList m_textRepairs;
    // While the lines are parsed: the lines with every byte of their texts (empty when Line holds them
    // all already), and the decoder of their texts.
    CConfigLines m_saTextLines;
    std::unique_ptr<CTextDecoder> m_pTextDecoder;
    std::size_t m_nReadChunkBytes = 0;
    std::optional<std::uint64_t> m_memoryBudget;
    bool m_bDeferMaxRms = false;
    bool m_bMaxRmsReady = true;  // false from a load's start until the values are in
    std::shared_ptr<CRmsBlockBudget> m_pRmsBlockBudget = std::make_shared<CRmsBlockBudget>();
    CPoint m_ptStored[3];
    CRandom m_random;
    LoadProgressFn m_fnProgress;
};
