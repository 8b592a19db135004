// What follows the reading of the samples: the analysis of every analog channel and the scales that
// depend on it.
#include "record/ComtradeAssay.h"

#include "model/AnalogObj.h"
#include "model/HarmonicTables.h"
#include "platform/ParallelRunner.h"

#include <atomic>
#include <memory>

int CComtradeAssay::FinishData(const ChannelMap& map)
{
    // The file's bytes have been decoded into the channels; they are not needed again.
    m_pDatBuf.clear();
    m_pDatBuf.shrink_to_fit();
    if (!AnalyseChannels(map.analog))
        return kLoadCancelled;
    // A shared diagram's RMS scale is its channels' largest RMS, fixed once they are analysed.
    for (CObjGroup* group : m_lstGroups)
        group->CalcMaxRms();
    OnDataRead();
    ReportProgress(1.0);
    return 0;
}

bool CComtradeAssay::AnalyseChannels(const std::vector<CAnalogObj*>& channels)
{
    const int N = m_nSamplesPerCycle;
    const int H = m_nMaxHarmonic;
    // Below one window per cycle (or with none to analyse) the samples are only shown, never analysed.
    if (N <= 0 || N > kMaxSamplesPerCycle || H < 1 || channels.empty()) {
        for (CAnalogObj* ch : channels)
            ch->AnalyseSamples();  // no tables: only the window is brought up to date
        return true;
    }
    auto tables = std::make_shared<const CHarmonicTables>(N, H);
    for (CAnalogObj* ch : channels)
        ch->SetAnalysis(tables, H);
    std::atomic<bool> cancel {false};
    return RunParallel(
        channels.size(),
        [&](size_t i) {
            if (!channels[i]->AnalyseSamples(&cancel))
                cancel = true;
        },
        [&](double done) {
            const bool goOn = ReportProgress(kReadShare + (1.0 - kReadShare) * done);
            if (!goOn)
                cancel = true;
            return goOn;
        }) && !cancel;
}
