// Analysis of an analog channel: every window's RMS at load, the full harmonic analysis of the
// sample under a cursor when the cursor asks.
#include "model/AnalogObj.h"

#include "diagram/RateSegments.h"
#include "model/HarmonicAnalysis.h"
#include "model/HarmonicTables.h"
#include "model/RmsWindowSums.h"
#include "platform/Format.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Holds the analysis side of an analog channel: it turns raw samples into sliding-window RMS
// values and, for one chosen record, into harmonics and cursor results. One of the two setters
// comes first and decides the mode: one set of tables for the whole record, or one set per run of
// constant rate; the other methods branch on that. For the RMS trace, blocks computed by
// ComputeRmsBlock are looked up in the block cache, and RmsSq computes a single window when its
// block is absent. For a cursor, EvaluateCursor finds the record, GetValue analyses it and
// ShowAnalysis scales and formats the result. Window values are sums of squares without runs but
// mean squares with them, so each reader has to pick the matching conversion.
void CAnalogObj::SetAnalysis(std::shared_ptr<const CHarmonicTables> tables, int maxHarmonic)
{
    m_pTables = std::move(tables);
    m_pRuns = nullptr;
    m_runTables.clear();
    m_nMaxHarmonic = maxHarmonic;
}

// Entry k of tables belongs to run k, and a null entry marks a run without analysis. The runs are
// kept as a plain pointer, so they must outlive their use here.
void CAnalogObj::SetSegmentAnalysis(const CRateSegments* runs, RunTables tables, int maxHarmonic)
{
    m_pTables.reset();
    // The first non-null entry also becomes m_pTables, which CalcHarmonics tests to see whether
    // there is any analysis at all. This has to happen before tables is moved from below.
    for (const auto& t : tables)
        if (t && !m_pTables)
            m_pTables = t;
    m_pRuns = runs;
    m_runTables = std::move(tables);
    m_nMaxHarmonic = maxHarmonic;
}

// Fills values[t] with the mean square of the window ending at sample begin + t. Samples in no
// run, in a run without tables or past the end of the record keep the 0 set first. On a false
// return the array may be only partly filled.
bool CAnalogObj::ComputeSegmentRms(int begin, int count, float* values, const std::atomic<bool>* cancel,
                                   bool exactSums) const
{
    std::fill(values, values + count, 0.0f);
    const int end = std::min(begin + count, m_arrRaw.GetSize());
    for (int k = 0; k < m_pRuns->GetCount(); ++k) {
        const SRateSegment& s = (*m_pRuns)[k];
        const CHarmonicTables* tables = m_runTables[static_cast<size_t>(k)].get();
        const int from = std::max(begin, s.begin);
        const int to = std::min(end, s.end);
        if (tables == nullptr || from >= to)
            continue;
        // Output is offset by where the run enters the range: with begin 1000 and a run starting
        // at 1200, its first value goes to values[200].
        float* out = values + (from - begin);
        const bool done = exactSums
                              ? CRmsWindowSums::ComputeRange(m_arrRaw, m_dA, m_dB, *tables, from, to - from, out, cancel, s.begin)
                              : CHarmonicAnalysis::AnalyseRmsRange(m_arrRaw, m_dA, m_dB, *tables, from, to - from, out, cancel, s.begin);
        if (!done)
            return false;
        // Mean squares, so that runs of different window lengths compare and draw on one scale.
        const double N = tables->GetSamplesPerCycle();
        // The helpers deliver sums over N samples: a sum of 6400 with N = 64 becomes 100, whose
        // root is an RMS of 10.
        for (int t = 0; t < to - from; ++t)
            out[t] = static_cast<float>(static_cast<double>(out[t]) / N);
    }
    return true;
}

bool CAnalogObj::ComputeSegmentMaxRms(double& rms, const std::atomic<bool>* cancel) const
{
    // Records whose rate changes are short: every window of every run is computed, piece by piece.
    std::vector<float> values(CHarmonicAnalysis::kSeriesPiece);
    // The maximum is kept as a mean square and the root taken once at the end; the root is
    // monotone, so the same window wins.
    float largest = 0.0f;
    for (int begin = 0; begin < m_arrRaw.GetSize(); begin += CHarmonicAnalysis::kSeriesPiece) {
        const int count = std::min(CHarmonicAnalysis::kSeriesPiece, m_arrRaw.GetSize() - begin);
        if (!ComputeSegmentRms(begin, count, values.data(), cancel, false))
            return false;
        for (int t = 0; t < count; ++t)
            largest = std::max(largest, values[static_cast<size_t>(t)]);
    }
    rms = std::sqrt(static_cast<double>(largest));
    return true;
}

void CAnalogObj::PrepareAnalysis()
{
    // From now on the window is the last samples read, made when asked for; none is held per channel.
    m_bWindowFromRaw = true;
    m_arrWindow = CArray<int>();
    // Blocks kept from earlier samples or tables would otherwise still be found by RmsSq and
    // drawn.
    m_rmsBlocks.Clear();
}

bool CAnalogObj::AnalyseSamples(const std::atomic<bool>* cancel)
{
    PrepareAnalysis();
    double rms = 0.0;
    if (!ComputeMaxRms(rms, cancel))
        return false;
    // The maximum is only ever raised here, so a channel without analysis, which reports 0, does
    // not lower a value already set.
    if (rms > m_dMaxRms)
        m_dMaxRms = rms;
    return true;
}

// Without analysis this succeeds with an RMS of 0. The undecided flag is optional, is cleared
// first, and can be set only on the path without runs.
bool CAnalogObj::ComputeMaxRms(double& rms, const std::atomic<bool>* cancel, bool* undecided) const
{
    rms = 0.0;
    if (undecided != nullptr)
        *undecided = false;
    if (!HasAnalysis())
        return true;
    if (HasSegments())
        return ComputeSegmentMaxRms(rms, cancel);
    float largest = 0.0f;
    if (!CHarmonicAnalysis::LargestWindowSum(m_arrRaw, m_dA, m_dB, *m_pTables, largest, cancel, undecided))
        return false;
    rms = RmsOfSum(largest);
    return true;
}

int CAnalogObj::RmsPieces() const
{
    // A channel with segments never leaves its largest undecided.
    return HasAnalysis() && !HasSegments() ? CHarmonicAnalysis::SeriesPieces(m_arrRaw.GetSize()) : 0;
}

// The result is a sum of squares for one piece, numbered below RmsPieces(); RmsOfSum turns the
// largest of them into an RMS. It reads m_pTables alone, which is why RmsPieces() gives 0 for a
// channel with runs.
bool CAnalogObj::LargestSumOfPiece(int piece, float& sum, const std::atomic<bool>* cancel) const
{
    sum = 0.0f;
    if (!HasAnalysis())
        return true;
    return CHarmonicAnalysis::LargestOfPiece(m_arrRaw, m_dA, m_dB, *m_pTables, piece, sum, cancel);
}

double CAnalogObj::RmsOfSum(float sum) const
{
    return HasAnalysis() ? std::sqrt(sum / m_pTables->GetSamplesPerCycle()) : 0.0;
}

// Computes into the caller's vector and leaves the cache untouched. The last block is cut to the
// samples that remain, and a block past the end yields an empty vector.
bool CAnalogObj::ComputeRmsBlock(int block, std::vector<float>& values, const std::atomic<bool>* cancel) const
{
    const int begin = CRmsBlockCache::BlockBegin(block);
    const int count = std::clamp(m_arrRaw.GetSize() - begin, 0, CRmsBlockCache::kBlockSamples);
    values.assign(static_cast<size_t>(count), 0.0f);
    if (!HasAnalysis() || count == 0)
        return true;
    if (HasSegments())
        return ComputeSegmentRms(begin, count, values.data(), cancel, true);
    return CRmsWindowSums::ComputeRange(m_arrRaw, m_dA, m_dB, *m_pTables, begin, count, values.data(), cancel);
}

// Requires an analysis and a valid index, both of which GetRmsWindow checks beforehand. The result
// is a mean square with runs and a plain sum of squares without.
float CAnalogObj::RmsSq(int i) const
{
    const int block = CRmsBlockCache::BlockOf(i);
    if (const std::vector<float>* values = m_rmsBlocks.Find(block))
        return (*values)[static_cast<size_t>(i - CRmsBlockCache::BlockBegin(block))];
    // Any range gives the values of the blocks, so one window alone is the same too.
    float q = 0.0f;
    if (HasSegments())
        ComputeSegmentRms(i, 1, &q, nullptr, true);
    else
        CRmsWindowSums::ComputeRange(m_arrRaw, m_dA, m_dB, *m_pTables, i, 1, &q, nullptr);
    return q;
}

double CAnalogObj::GetRmsWindow(int i) const
{
    if (i < 0 || i >= m_arrRaw.GetSize())
        ThrowInvalidArg("sample position");
    if (!HasAnalysis())
        return 0.0;
    if (HasSegments())
        return std::sqrt(static_cast<double>(RmsSq(i)));
    // Without runs the value is still a sum, so it is divided by the window length before the
    // root.
    return std::sqrt(RmsSq(i) / m_pTables->GetSamplesPerCycle());
}

// May return null, either because no analysis is set or because the run at this position has no
// tables.
const CHarmonicTables* CAnalogObj::TablesAt(int position) const
{
    if (!HasSegments())
        return m_pTables.get();
    return m_runTables[static_cast<size_t>(m_pRuns->IndexAt(position))].get();
}

int CAnalogObj::HarmonicsAt(int position) const
{
    const CHarmonicTables* tables = TablesAt(position);
    if (tables == nullptr)
        return 0;
    // A run's tables hold what its window can; without runs the channel's count stands.
    return HasSegments() ? std::min(m_nMaxHarmonic, tables->GetMaxHarmonic()) : m_nMaxHarmonic;
}

// Leaves R as constructed when there is no analysis for the position, so its callers need no check
// of their own.
void CAnalogObj::CalcHarmonics(CAnalogValue& R, int position) const
{
    if (position < 0 || position >= m_arrRaw.GetSize())
        ThrowInvalidArg("no value record");
    if (!m_pTables || m_nMaxHarmonic < 1)
        return;
    const CHarmonicTables* tables = TablesAt(position);
    if (tables == nullptr)
        return;
    // A window starts afresh at the start of its run, as at the first sample.
    const int origin = HasSegments() ? (*m_pRuns)[m_pRuns->IndexAt(position)].begin : 0;
    const int H = HarmonicsAt(position);
    const int N = tables->GetSamplesPerCycle();
    if (IsFloat()) {
        // Float samples are analysed as they are; a missing one makes the window's results NaN.
        thread_local std::vector<double> values;
        // The buffer still holds the previous call's window; zeroing it gives the samples before
        // the origin a defined value of 0.
        values.assign(static_cast<size_t>(N), 0.0);
        for (int i = 0; i < N; ++i) {
            // The window ends at position: with N = 64 and position 100 it covers 37 to 100. If
            // the run starts at 50, the first 13 entries stay 0.
            const int p = position - N + 1 + i;
            if (p >= origin)
                values[static_cast<size_t>(i)] = m_arrRaw.Value(p);
        }
        CHarmonicAnalysis::AnalyseWindow(values.data(), N, m_dA, m_dB, *tables, H, R);
        return;
    }
    // One scratch window per thread, reused by every channel: thousands of channels with long
    // windows would otherwise each keep one.
    thread_local std::vector<int> window;
    window.assign(static_cast<size_t>(N), 0);
    for (int i = 0; i < N; ++i) {
        const int p = position - N + 1 + i;
        if (p >= origin)
            window[static_cast<size_t>(i)] = m_arrRaw[p];
    }
    CHarmonicAnalysis::AnalyseWindow(window.data(), N, m_dA, m_dB, *tables, H, R);
}

CAnalogValue CAnalogObj::GetValue(int i) const
{
    // A record the timeline does not cover uses its own index as sample number, and time 0.
    const std::int64_t sample = m_pTimeline != nullptr && i < m_pTimeline->GetCount() ? m_pTimeline->GetSample(i) : i;
    const std::int64_t time = m_pTimeline != nullptr && i < m_pTimeline->GetCount() ? m_pTimeline->GetTime(i) : 0;
    CAnalogValue R(sample, time, GetRaw(i));
    CalcHarmonics(R, i);
    return R;
}

// Cursor 1 uses slot 0 and every other number slot 1. The reference follows later SetCursorValue
// calls once a value is stored, but ForgetCursorValues ends its life.
const CCursorValue& CAnalogObj::GetCursorValue(int cursor) const
{
    static const CCursorValue kNone;
    const auto& value = m_pCursorValues[cursor == 1 ? 0 : 1];
    return value ? *value : kNone;
}

void CAnalogObj::SetCursorValue(int cursor, CCursorValue value)
{
    auto& kept = m_pCursorValues[cursor == 1 ? 0 : 1];
    if (kept)
        *kept = std::move(value);
    else
        kept = std::make_unique<CCursorValue>(std::move(value));
}

// Works on a copy and stores nothing; SetCursorValue does that. Fields not reset here keep their
// previous content when no record matches the cursor.
CCursorValue CAnalogObj::EvaluateCursor(int cursor) const
{
    CCursorValue value = GetCursorValue(cursor);
    value.m_arrMag.RemoveAll();
    value.m_arrPhase.RemoveAll();
    value.m_arrPercent.RemoveAll();
    value.m_arrHarmText.RemoveAll();
    value.m_bPending = false;
    // -1 says the channel has no runs; 0 stands until a record is found and its run's harmonic
    // count is known.
    value.m_nRunHarmonics = HasSegments() ? 0 : -1;
    if (GetValueCount() == 0 || m_pTimeline == nullptr)
        return value;
    value.m_dThd = 0;
    // Only the first record with the cursor's sample number: a file whose records all repeat one number
    // would otherwise analyse them all.
    const int position = m_pTimeline->FindFirst(TargetSample(cursor));
    if (position < 0 || position >= GetValueCount())
        return value;
    if (HasSegments())
        value.m_nRunHarmonics = HarmonicsAt(position);
    ShowAnalysis(GetValue(position), value);
    return value;
}

void CAnalogObj::ShowAnalysis(const CAnalogValue& R, CCursorValue& value) const
{
    // The ratio applies to magnitudes and to the real and imaginary parts; the raw value and the
    // phases are passed on unscaled.
    const double s = m_bShowPrimary ? m_dRatio : 1.0;
    value.m_nSample = R.m_nSample;
    value.m_nTime = R.m_nTime;
    value.m_nRaw = R.m_nRaw;
    value.m_dInst = R.m_dInst * s;
    value.m_dFundMag = R.m_dFundMag * s;
    value.m_dFundPhase = R.m_dFundPhase;
    value.m_dFundReal = R.m_dFundReal * s;
    value.m_dFundImag = R.m_dFundImag * s;
    value.m_dRmsWindow = R.m_dRmsWindow * s;
    // A zero fundamental would be a divisor below, so the harmonics, phases and percentages are
    // all shown as 0 instead.
    const bool dead = value.m_dFundMag == 0;
    for (int k = 0; k < R.m_arrMag.GetSize(); ++k) {
        value.m_arrMag.Add(dead ? 0.0 : R.m_arrMag[k] * s);
        value.m_arrPhase.Add(dead ? 0.0 : R.m_arrPhase.GetAt(k));
        // One empty text per harmonic, so that FormatTexts can set entry 0 in place.
        value.m_arrHarmText.Add("");
    }
    // The distortion and the percentages from the unscaled magnitudes, whichever side is shown.
    if (dead || !std::isfinite(value.m_dFundMag)) {
        value.m_strThdText = "--";
    } else {
        // Magnitudes of 100, 3 and 4 give a sum of 25, hence a distortion of 5 %.
        double sum = 0.0;
        for (int k = 1; k < R.m_arrMag.GetSize(); ++k)
            sum += R.m_arrMag[k] * R.m_arrMag[k];
        value.m_dThd = 100 * std::sqrt(sum) / R.m_dFundMag;
        value.m_strThdText = Format("%.2f %%", value.m_dThd);
    }
    FormatTexts(value);
    // Percentages start at the second magnitude, so m_arrPercent[0] belongs to m_arrMag[1].
    for (int k = 1; k < R.m_arrMag.GetSize(); ++k)
        value.m_arrPercent.Add(dead ? 0.0 : 100 * std::fabs(R.m_arrMag[k]) / R.m_dFundMag);
}

void CAnalogObj::ForgetCursorValues()
{
    m_pCursorValues[0].reset();
    m_pCursorValues[1].reset();
}
