// What follows the reading of the samples: the analysis of every analog channel and the scales that
// depend on it.
#include "record/ComtradeAssay.h"

#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "model/HarmonicTables.h"
#include "platform/ParallelRunner.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

int CComtradeAssay::FinishData(const ChannelMap& map)
{
    // The file's bytes have been decoded into the channels; they are not needed again.
    m_pDatBuf.clear();
    m_pDatBuf.shrink_to_fit();
    if (!m_rateSegments.IsEmpty())
        m_rateSegments.Truncate(m_timeline.GetCount());
    if (m_bTolerantData && m_configExtras.rateCount == 0)
        RateFromTimeStamps();
    PrepareAnalysis(map.analog);
    if (!m_bDeferMaxRms) {
        std::vector<double> values;
        if (!ComputeMaxRms(values, nullptr, [this](double done) { return ReportProgress(kReadShare + (1.0 - kReadShare) * done); }))
            return kLoadCancelled;
        ApplyMaxRms(values);
    } else if (!HasAnalysedChannel()) {
        ApplyMaxRms(std::vector<double>(map.analog.size(), 0.0));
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

bool CComtradeAssay::ComputeMaxRms(std::vector<double>& values, const std::atomic<bool>* cancel,
                                   const std::function<bool(double)>& progress) const
{
    const std::vector<CAnalogObj*> channels = AnalogChannels();
    values.assign(channels.size(), 0.0);
    std::atomic<bool> stop {false};
    auto stopped = [&] { return stop.load() || (cancel != nullptr && cancel->load()); };
    auto report = [&](double share) {
        if (stopped() || (progress && !progress(share)))
            stop = true;
        return !stop.load();
    };
    // The bounds of each channel side by side; the share they take of the progress bar is small.
    constexpr double kBoundsShare = 0.1;
    std::vector<char> undecided(channels.size(), 0);
    const bool bounded = RunParallel(
        channels.size(),
        [&](size_t i) {
            bool whole = false;
            if (!stopped() && !channels[i]->ComputeMaxRms(values[i], &stop, &whole))
                stop = true;
            undecided[i] = whole ? 1 : 0;
        },
        [&](double share) { return report(kBoundsShare * share); });
    if (!bounded || stopped())
        return false;

    // The channels whose largest the bounds could not find: every piece of their series, on all cores.
    struct Piece {
        size_t channel;
        int piece;
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i < channels.size(); ++i)
        for (int p = 0; undecided[i] != 0 && p < channels[i]->RmsPieces(); ++p)
            pieces.push_back({i, p});
    std::vector<float> sums(pieces.size(), 0.0f);
    const bool summed = RunParallel(
        pieces.size(),
        [&](size_t k) {
            if (!stopped() && !channels[pieces[k].channel]->LargestSumOfPiece(pieces[k].piece, sums[k], &stop))
                stop = true;
        },
        [&](double share) { return report(kBoundsShare + (1.0 - kBoundsShare) * share); });
    if (!summed || stopped())
        return false;
    std::vector<float> largest(channels.size(), 0.0f);
    for (size_t k = 0; k < pieces.size(); ++k)
        largest[pieces[k].channel] = std::max(largest[pieces[k].channel], sums[k]);
    for (size_t i = 0; i < channels.size(); ++i)
        if (undecided[i] != 0)
            values[i] = channels[i]->RmsOfSum(largest[i]);
    return true;
}

void CComtradeAssay::ApplyMaxRms(const std::vector<double>& values)
{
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
    std::vector<std::vector<float>> blocks(requests.size());
    std::atomic<bool> stop {false};
    const bool done = RunParallel(
        requests.size(),
        [&](size_t i) {
            if (!requests[i].channel->ComputeRmsBlock(requests[i].block, blocks[i], cancel))
                stop = true;
        },
        [&](double) { return !(cancel != nullptr && cancel->load()); });
    if (!done || stop)
        return false;
    for (size_t i = 0; i < requests.size(); ++i)
        requests[i].channel->StoreRmsBlock(requests[i].block, std::move(blocks[i]));
    return true;
}
