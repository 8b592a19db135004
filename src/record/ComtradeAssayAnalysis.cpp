// What follows the reading of the samples: the analysis of every analog channel and the scales that
// depend on it.
#include "record/ComtradeAssay.h"

#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "model/HarmonicTables.h"
#include "platform/Format.h"
#include "platform/NumberText.h"
#include "platform/ParallelRunner.h"
#include "record/RmsScales.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

int CComtradeAssay::FinishData(std::vector<CSampleTimeline::Piece> pieces)
{
    m_timeline.Assign(std::move(pieces));
    // The file's bytes have been decoded into the channels; they are not needed again.
    m_pDatBuf.clear();
    m_pDatBuf.shrink_to_fit();
    if (!m_rateSegments.IsEmpty())
        m_rateSegments.Truncate(m_timeline.GetCount());
    if (m_bTolerantData && m_configExtras.rateCount == 0)
        RateFromTimeStamps();
    const std::vector<CAnalogObj*> channels = AnalogChannels();
    PrepareAnalysis(channels);
    if (!m_bDeferMaxRms) {
        CRmsScales scales;
        if (!scales.Compute(*this, nullptr, [this](double done) { return ReportProgress(kReadShare + (1.0 - kReadShare) * done); }))
            return kLoadCancelled;
        ApplyMaxRms(scales);
    } else if (!HasAnalysedChannel()) {
        ApplyMaxRms(CRmsScales(std::vector<double>(channels.size(), 0.0)));
    }
    OnDataRead();
    ReportProgress(1.0);
    return 0;
}

void CComtradeAssay::PrepareAnalysis(const std::vector<CAnalogObj*>& channels)
{
    m_bMaxRmsReady = false;
    const int N = m_nSamplesPerCycle;
    const int H = m_nMaxHarmonic;
    for (CAnalogObj* ch : channels) {
        ch->PrepareAnalysis();
        ch->SetRmsBlockBudget(m_pRmsBlockBudget);
    }
    if (m_rateSegments.HasChanges()) {
        PrepareSegmentAnalysis(channels);
        return;
    }
    // Below one window per cycle (or with none to analyse) the samples are only shown, never analysed.
    if (N <= 0 || N > kMaxSamplesPerCycle || H < 1 || channels.empty())
        return;
    auto tables = std::make_shared<const CHarmonicTables>(N, H);
    for (CAnalogObj* ch : channels)
        ch->SetAnalysis(tables, H);
}

void CComtradeAssay::PrepareSegmentAnalysis(const std::vector<CAnalogObj*>& channels)
{
    const int H = m_nMaxHarmonic;
    if (H < 1 || channels.empty())
        return;
    // One set of tables per window length, shared by the runs and channels that use it; each holds the
    // harmonics its window can.
    std::map<int, std::shared_ptr<const CHarmonicTables>> tablesOf;
    CAnalogObj::RunTables tables;
    for (const SRateSegment& s : m_rateSegments.Segments()) {
        const int N = RunSamplesPerCycle(s.rate);
        if (N > 0 && !tablesOf[N])
            tablesOf[N] = std::make_shared<const CHarmonicTables>(N, std::min(N / 2 - 1, H));
        tables.push_back(N > 0 ? tablesOf[N] : nullptr);
    }
    for (CAnalogObj* ch : channels)
        ch->SetSegmentAnalysis(&m_rateSegments, tables, H);
}

bool CComtradeAssay::HasAnalysedChannel() const
{
    const std::vector<CAnalogObj*> channels = AnalogChannels();
    return std::any_of(channels.begin(), channels.end(), [](const CAnalogObj* ch) { return ch->HasAnalysis(); });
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

void CComtradeAssay::ApplyMaxRms(const CRmsScales& scales)
{
    const std::vector<double>& values = scales.Values();
    const std::vector<CAnalogObj*> channels = AnalogChannels();
    for (size_t i = 0; i < channels.size() && i < values.size(); ++i)
        channels[i]->SetMaxRms(values[i]);
    // A shared diagram's RMS scale is its channels' largest RMS, fixed once they are analysed.
    for (CObjGroup* group : m_lstGroups)
        group->CalcMaxRms();
    m_bMaxRmsReady = true;
}

std::vector<CComtradeAssay::RmsRequest> CComtradeAssay::RmsRequestsOf(const std::vector<CWaveScratch::SBlockRequest>& noted) const
{
    std::vector<RmsRequest> requests;
    if (noted.empty())
        return requests;
    const std::vector<CAnalogObj*> channels = AnalogChannels();
    std::unordered_map<const CObjectEx*, size_t> indexOf;
    for (size_t i = 0; i < channels.size(); ++i)
        indexOf.emplace(channels[i], i);
    std::vector<std::pair<size_t, int>> found;
    for (const CWaveScratch::SBlockRequest& r : noted)
        if (const auto at = indexOf.find(r.row); at != indexOf.end())
            found.emplace_back(at->second, r.block);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const auto& [channel, block] : found)
        requests.push_back({channels[channel], block});
    return requests;
}

void CComtradeAssay::MarkRmsBlocksDrawn(const std::vector<RmsRequest>& drawn)
{
    for (const RmsRequest& r : drawn)
        r.channel->MarkRmsBlockDrawn(r.block);
}

void CComtradeAssay::PrepareDrawing()
{
    std::vector<CAnalogObj*> analog = AnalogChannels();
    std::vector<CDigitalObj*> digital = DigitalChannels();
    // Only the channels not prepared since their samples changed: usually none.
    std::erase_if(analog, [](const CAnalogObj* ch) { return ch->IsPreparedForDrawing(); });
    std::erase_if(digital, [](const CDigitalObj* ch) { return ch->IsPreparedForDrawing(); });
    // Status channels in runs, as a record may hold very many short ones.
    constexpr size_t kRun = 256;
    const size_t runs = (digital.size() + kRun - 1) / kRun;
    RunParallel(
        analog.size() + runs,
        [&](size_t i) {
            if (i < analog.size()) {
                analog[i]->PrepareDrawing();
                return;
            }
            const size_t begin = (i - analog.size()) * kRun;
            for (size_t k = begin; k < std::min(digital.size(), begin + kRun); ++k)
                digital[k]->PrepareDrawing();
        },
        [](double) { return true; });
}

bool CComtradeAssay::FillRmsRequests(const std::vector<RmsRequest>& requests, const std::atomic<bool>* cancel)
{
    std::vector<CRmsBlockCache::Computed> blocks(requests.size());
    std::atomic<bool> stop {false};
    // The caller waits for the blocks: it computes some too. A block checks the cancel flag itself.
    RunParallelHere(requests.size(), [&](size_t i) {
        std::vector<float> values;
        if (stop || !requests[i].channel->ComputeRmsBlock(requests[i].block, values, cancel))
            stop = true;
        else
            blocks[i] = CRmsBlockCache::Prepare(std::move(values));
    });
    if (stop)
        return false;
    for (size_t i = 0; i < requests.size(); ++i)
        requests[i].channel->StoreRmsBlock(requests[i].block, std::move(blocks[i]));
    return true;
}
