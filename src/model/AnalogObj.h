#pragma once

#include "diagram/Obj.h"
#include "model/AnalogValue.h"
#include "model/CursorValue.h"
#include "model/MinMaxPyramid.h"
#include "model/RmsBlockCache.h"
#include "model/SampleArray.h"
#include "platform/Array.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CHarmonicTables;
class CRateSegments;
class CSampleTimeline;

// One analog channel: its configuration line, unit class, raw samples, DFT window and the value
// shown for each cursor.
class CAnalogObj : public CObj {
public:
    CAnalogObj();
    const char* GetRuntimeClassName() const override { return "CAnalogObj"; }

    void SetUnit(const std::string& unit);
    void SetA(double a) { m_dA = a; }
    void SetB(double b) { m_dB = b; }
    void SetSkew(std::int64_t skew) { m_nSkew = skew; }
    void SetMin(int v) { m_nMin = v; }
    void SetMax(int v) { m_nMax = v; }
    void SetPrimary(double v) { m_dPrimary = v; }
    void SetSecondary(double v) { m_dSecondary = v; }
    void SetPS(const std::string& ps) { m_strPS = ps; }
    void CalcRatio();

    std::string GetUnit() const { return m_strUnit; }
    int GetUnitKind() const { return m_nUnitKind; }
    double GetA() const { return m_dA; }
    double GetB() const { return m_dB; }
    std::int64_t GetSkew() const { return m_nSkew; }
    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    double GetPrimary() const { return m_dPrimary; }
    double GetSecondary() const { return m_dSecondary; }
    std::string GetPS() const { return m_strPS; }
    double GetRatio() const { return m_dRatio; }
    double GetMaxRms() const override { return m_dMaxRms; }
    // The range of the raw samples read; for float samples the integers follow the unrounded range.
    int GetRawMin() const { return m_nRawMin; }
    int GetRawMax() const { return m_nRawMax; }
    double GetRawValueMin() const { return m_dRawMin; }
    double GetRawValueMax() const { return m_dRawMax; }

    void UpdateRawRange(int raw, bool reset);
    // The range of a channel of float samples, missing ones left out; the integer range follows it.
    void UpdateRawValueRange(double raw);
    // The window is not held at load: its length is kept and its entries are made when asked for.
    void InitWindow(int length);
    void PushWindowSample(int raw);
    // Before the analysis the pushed samples (zeros at first), after it the last samples read.
    CArray<int> GetWindow() const;

    // Samples, as read.
    void ReserveSamples(size_t n) { m_arrRaw.Reserve(n); }
    void AddSample(int raw)
    {
        m_arrRaw.Add(raw);
        ForgetPyramid();
    }
    std::int16_t* ResizeNarrowSamples(size_t n)
    {
        ForgetPyramid();
        return m_arrRaw.ResizeNarrow(n);
    }
    std::int32_t* ResizeWideSamples(size_t n)
    {
        ForgetPyramid();
        return m_arrRaw.ResizeWide(n);
    }
    float* ResizeFloatSamples(size_t n)
    {
        ForgetPyramid();
        return m_arrRaw.ResizeFloat(n);
    }
    bool IsFloat() const { return m_arrRaw.IsFloat(); }
    int GetValueCount() const override { return m_arrRaw.GetSize(); }
    int GetRaw(int i) const { return m_arrRaw[i]; }
    // The sample as read, exact for float samples too; NaN when missing.
    double GetRawValue(int i) const { return m_arrRaw.Value(i); }
    const CSampleArray<std::int16_t>& GetRawArray() const { return m_arrRaw; }

    // The tables a cursor's analysis uses and the harmonics it gives; nothing is computed here (the
    // largest window RMS comes later, from ComputeMaxRms). Without tables nothing is analysed.
    void SetAnalysis(std::shared_ptr<const CHarmonicTables> tables, int maxHarmonic);
    // A record whose rate changes: each of its runs of samples is analysed with its own window length
    // (tables[k] for run k), and a window never reaches back across the start of its run. A run without
    // tables is not analysed. The runs belong to the record, as the timeline does.
    using RunTables = std::vector<std::shared_ptr<const CHarmonicTables>>;
    void SetSegmentAnalysis(const CRateSegments* runs, RunTables tables, int maxHarmonic);
    bool HasSegments() const { return m_pRuns != nullptr; }
    bool AnalyseSamples(const std::atomic<bool>* cancel = nullptr);
    // Before the analysis: the window becomes the last samples read and no RMS block is kept.
    void PrepareAnalysis();
    bool HasAnalysis() const { return m_pTables != nullptr && m_nMaxHarmonic >= 1; }
    // The largest window RMS, computed without changing the channel (any thread while nothing writes
    // the samples); false when cancelled.
    // Given `undecided`, a search that needs the whole series leaves it to the caller: the series comes
    // in RmsPieces() pieces, each with its largest sum of squares, made an RMS by RmsOfSum.
    bool ComputeMaxRms(double& rms, const std::atomic<bool>* cancel, bool* undecided = nullptr) const;
    int RmsPieces() const;
    bool LargestSumOfPiece(int piece, float& sum, const std::atomic<bool>* cancel) const;
    double RmsOfSum(float sum) const;
    void SetMaxRms(double rms) { m_dMaxRms = rms; }
    // From its kept block, else computed for this window alone.
    double GetRmsWindow(int i) const;
    // The window RMS series in blocks: a block's sums of squares (from exact integer sums) computed
    // without changing the channel (any thread), stored on the thread that draws. A drawing reads kept
    // blocks only and notes the missing ones in its scratch.
    bool ComputeRmsBlock(int block, std::vector<float>& values, const std::atomic<bool>* cancel) const;
    void StoreRmsBlock(int block, std::vector<float> values) { m_rmsBlocks.Store(block, std::move(values)); }
    void StoreRmsBlock(int block, CRmsBlockCache::Computed computed) { m_rmsBlocks.Store(block, std::move(computed)); }
    const CRmsBlockCache& RmsBlocks() const { return m_rmsBlocks; }
    void SetRmsBlockBudget(std::shared_ptr<CRmsBlockBudget> budget) { m_rmsBlocks.SetBudget(std::move(budget)); }
    // A drawing read these kept blocks: they count as drawn now, for the budget.
    void MarkRmsBlockDrawn(int block) { m_rmsBlocks.Touch(block); }
    // What a drawing reads besides the samples, built once before the first: the extremes of the raw
    // samples by blocks. Without it a drawing reads every sample of a column and draws the same.
    void PrepareDrawing();
    bool IsPreparedForDrawing() const;
    // The value record of sample position i with its full analysis.
    CAnalogValue GetValue(int i) const;
    void CalcHarmonics(CAnalogValue& R, int position) const;

    // The value of a cursor as last evaluated (or set); an empty one before.
    const CCursorValue& GetCursorValue(int cursor) const;
    // The value at the cursor's sample, computed without changing the channel (any thread while nothing
    // writes the samples). When the cursor is on no sample the single values of its last evaluation stay
    // and its lists are empty.
    virtual CCursorValue EvaluateCursor(int cursor) const;
    void SetCursorValue(int cursor, CCursorValue value);
    // Whether the cursor has been evaluated (or set) since the values were last let go.
    bool HasCursorValue(int cursor) const { return m_pCursorValues[cursor == 1 ? 0 : 1] != nullptr; }
    void UpdateCursorValues(int cursor) override { SetCursorValue(cursor, EvaluateCursor(cursor)); }
    // Lets go of both cursors' values, for a report that is done with them: a wide record would otherwise
    // keep them for every channel.
    void ForgetCursorValues();

    void Draw(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int groupMode) const override;
    void DrawBackground(CDC& dc, int dx, int dy, int groupMode) const override;
    // The trace: its scale, the records that can reach the clip box, then the envelope of their columns.
    void DrawWave(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int startX,
                  int startY, int furtherX, int baseY, double fullScale, int unitKind, CWaveScratch& scratch) const override;
    virtual void DrawValueAxis(CDC& dc, int dx, int dy) const;
    virtual void DrawSampleAxis(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy) const;
    virtual void DrawTimeAxis(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy) const;

    // The instantaneous, RMS and fundamental texts of a value, from its numbers.
    void FormatTexts(CCursorValue& value) const;
    virtual void CalcAxisScale(double t[4]);

    static int ClassifyUnit(const std::string& unit, int previous);

public:
    // Set by CalcRatio from the factors; the only field without a setter.
    double m_dRatio = 0.0;

private:
    // A value and the unit it is shown in, one rung of the unit's prefix ladder up or down.
    std::pair<double, std::string> OnLadder(double x) const;
    void FormatLadderTexts(CCursorValue& value) const;
    void FormatPlainTexts(CCursorValue& value) const;
    // The analysis at the cursor made what the cursor shows: scaled to the side shown, with its texts.
    void ShowAnalysis(const CAnalogValue& R, CCursorValue& value) const;
    // The window's sum of squares of sample i, from its kept block or computed for it alone.
    float RmsSq(int i) const;
    // Where and how tall the trace is drawn: its start, baseline, full scale F and heights.
    struct TraceScale {
        CPoint start;
        int baseline = 0;
        double F = 0.0;
        int half = 0;
        int height = 0;
    };
    TraceScale ScaleOf(const CRecordInfo& record, int startX, int startY, int baseY, double fullScale, int unitKind) const;
    // The logical x of record i across the plot.
    struct TraceX {
        const CSampleTimeline& timeline;
        int n;
        double width;
        int left;
        int operator()(int i) const;
    };
    // The records [first, last) whose segments can reach the clip box when the sample numbers run in
    // order; every record for the plain drawing or an unsorted timeline.
    std::pair<int, int> VisibleRange(const CViewSettings& view, const CDC& dc, const TraceX& xAt) const;
    // Whether every RMS block of [first, last) is kept; scratch notes the missing ones and the kept ones drawn.
    bool RmsBlocksKept(int first, int last, CWaveScratch& scratch) const;
    // At most four points per device column (first, lowest, highest, last), into the scratch's buffer.
    void DrawEnvelope(CDC& dc, const TraceScale& s, int first, int last, const TraceX& xAt, std::vector<CPoint>& pts) const;
    // Every record, for the plain drawing the envelope is measured against.
    void DrawEverySample(CDC& dc, const TraceScale& s, const TraceX& xAt) const;
    // The trace's y for record i around the baseline, with full scale F (instantaneous or RMS).
    int TraceY(int i, int baseline, int halfHeight, int height, double F) const;
    // Positions of the smallest and the largest sample in [first, end).
    std::pair<int, int> ExtremePositions(int first, int end) const;
    std::pair<int, int> RmsExtremes(int first, int end) const;
    // Positions of the first smallest and the first largest raw sample in [first, end), from the pyramid.
    std::pair<int, int> RawExtremes(int first, int end) const;
    // The first smallest and the first largest raw sample in [first, end), each with a position that
    // stands for it as well as precise(begin, end) asks of the block of positions it lies in.
    struct RawMarks {
        int lowAt;
        int low;
        int highAt;
        int high;
    };
    RawMarks LocateRawExtremes(int first, int end, const std::function<bool(size_t, size_t)>& precise) const;
    // Asks ahead for what LocateRawExtremes(first, end) will read first.
    void PrefetchRawColumn(int first, int end) const;
    // The instantaneous trace's y for a raw value.
    int RawTraceY(int raw, int baseline, int halfHeight, double F) const;
    // A float channel's trace: every sample, broken into several polylines at missing values.
    void DrawFloatTrace(CDC& dc, const TraceScale& s, int first, int last, const TraceX& xAt, std::vector<CPoint>& pts) const;
    // Every writer of the samples calls it, so that no drawing reads a stale pyramid.
    void ForgetPyramid()
    {
        m_pNarrowPyramid.reset();
        m_pWidePyramid.reset();
    }
    // The row's closing texts, drawn after its trace or in place of it.
    void FinishWave(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx) const;
    // In place of an RMS trace whose values are not ready: "Computing RMS…" and the percent done in the
    // middle of the plot.
    void DrawRmsPending(CDC& dc, int percent) const;
    // The share of the RMS blocks of [first, last) that are kept, in whole percent (100 only when all are).
    int KeptRmsPercent(int first, int last) const;
    static constexpr COLORREF kPendingColour = RGB(64, 64, 64);
    static constexpr int kPendingTextHeight = 45;
    int TargetSample(int cursor) const { return cursor == 1 ? m_nCursor1Sample : m_nCursor2Sample; }
    // The window's tables and harmonics at a position: with runs, those of its run (null when the run
    // is not analysed).
    const CHarmonicTables* TablesAt(int position) const;
    int HarmonicsAt(int position) const;
    // Fills values[0, count) for the windows ending at begin .. begin + count - 1 run by run, each value
    // the window's mean square: from exact integer sums for drawing, as the per-window analysis sums
    // for the largest.
    bool ComputeSegmentRms(int begin, int count, float* values, const std::atomic<bool>* cancel,
                           bool exactSums) const;
    bool ComputeSegmentMaxRms(double& rms, const std::atomic<bool>* cancel) const;

    std::string m_strUnit;
    int m_nUnitKind = 0;
    double m_dA = 0.0;
    double m_dB = 0.0;
    std::int64_t m_nSkew = 0;
    int m_nMin = 0;
    int m_nMax = 0;
    double m_dPrimary = 0.0;
    double m_dSecondary = 0.0;
    std::string m_strPS;
    int m_nRawMin = 0;
    int m_nRawMax = 0;
    // The same range unrounded, for float samples (for integer ones the integers above).
    double m_dRawMin = 0.0;
    double m_dRawMax = 0.0;
    double m_dMaxRms = 0.0;

    CSampleArray<std::int16_t> m_arrRaw;
    // Per sample: the window's sum of squares (with segments its mean square), 0 where it has no RMS;
    // in blocks summed before a drawing needs them.
    CRmsBlockCache m_rmsBlocks;
    std::shared_ptr<const CHarmonicTables> m_pTables;  // with runs, the first analysed run's
    const CRateSegments* m_pRuns = nullptr;
    RunTables m_runTables;
    int m_nMaxHarmonic = 0;
    // Made by a cursor's first evaluation: most channels of a wide record are never shown.
    std::unique_ptr<CCursorValue> m_pCursorValues[2];
    int m_nWindowLength = 0;
    bool m_bWindowFromRaw = false;
    CArray<int> m_arrWindow;  // made by the first push only
    // The extremes of the raw samples by blocks, over whichever form holds them: built when the record
    // is prepared for drawing, forgotten whenever the samples change; held apart, so that a record that
    // is never drawn holds none.
    std::unique_ptr<CMinMaxPyramid<std::int16_t>> m_pNarrowPyramid;
    std::unique_ptr<CMinMaxPyramid<std::int32_t>> m_pWidePyramid;
};
