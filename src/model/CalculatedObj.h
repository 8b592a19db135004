#pragma once

#include "diagram/Obj.h"
#include "model/RmsBlockCache.h"

#include <string>
#include <utility>
#include <vector>

// A row of values computed from the channels (a sequence magnitude, power, frequency, a loop's |Z|),
// one per sample position, drawn like an analog row: an axis with its unit, the envelope of its values,
// the cursors' values. The values come in blocks from whoever computes them; the row only keeps them
// and draws what it keeps, showing "…" until every block is in.
class CCalculatedObj : public CObj {
public:
    static constexpr int kBlockSamples = CRmsBlockCache::kBlockSamples;

    // How the value axis spans the values: from zero up (magnitudes), around zero (power), or just
    // around them (frequency, whose zero is far off).
    enum class EAxis { FromZero, AroundZero, AroundValues };

    CCalculatedObj(int count, std::string unit, EAxis axis);
    const char* GetRuntimeClassName() const override { return "CCalculatedObj"; }

    int GetValueCount() const override { return m_nCount; }
    int BlockCount() const { return (m_nCount + kBlockSamples - 1) / kBlockSamples; }
    static int BlockBegin(int block) { return CRmsBlockCache::BlockBegin(block); }
    // Values of block `block` in secondary units, NaN where the row has none; on the thread that draws.
    // Weights, one a value, make the axis top a weighted quantile of the values instead of their largest,
    // so that a few values that say little (a loop's |Z| as its current dies) do not squeeze the rest.
    void StoreBlock(int block, std::vector<float> values, const std::vector<float>& weights = {});
    bool HasBlock(int block) const { return m_values.Find(block) != nullptr; }
    bool IsComplete() const { return m_nStored == BlockCount(); }
    std::vector<int> MissingBlocks() const;

    // The factor from the secondary values kept to the primary ones.
    void SetPrimaryFactor(double factor) { m_dPrimaryFactor = factor; }
    double GetPrimaryFactor() const { return m_dPrimaryFactor; }
    const std::string& GetUnit() const { return m_strUnit; }
    // The value at a position on the side shown (secondary or primary); NaN where there is none.
    double ValueAt(int position) const;
    // A cursor's value with its unit, "…" before the blocks are in and "-" where the row has no value.
    std::string CursorText(int cursor) const;
    // Cursor 2's value less cursor 1's with its unit, "…" and "-" as for a cursor.
    std::string DeltaText() const;
    // The value axis from what is kept: its bottom and top on the side shown, and the unit's prefix.
    struct Axis {
        double low = 0.0;
        double high = 1.0;
        double prefixFactor = 1.0;
        std::string unit;
    };
    Axis CalcAxis() const;
    // Settles the axis for the next paints (the title's unit with it); the view calls it before a paint.
    void SettleAxis();
    void SetShowPrimary(bool primary) override
    {
        CObj::SetShowPrimary(primary);
        SettleAxis();
    }

    void Draw(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int groupMode) const override;
    void DrawBackground(CDC& dc, int dx, int dy, int groupMode) const override;
    void DrawBaseline(CDC& dc, int dx, int dy) const override;
    void DrawWave(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int startX,
                  int startY, int furtherX, int baseY, double fullScale, int unitKind, CWaveScratch& scratch) const override;

    // The runs of positions [begin, end) without a value, in order.
    const std::vector<std::pair<int, int>>& Gaps() const { return m_arrGaps; }

private:
    bool HasCursorBlock(int cursor) const;
    std::string ValueText(double v, int digits) const;
    // The magnitude below which a value is shown as 0: a billionth of the row's largest, on the side shown.
    double ZeroBelow() const;
    void DrawValueAxis(CDC& dc, int dx) const;
    void DrawPending(CDC& dc) const;
    // The envelope of the values [first, last), at most four points per device column.
    void DrawRun(CDC& dc, int first, int last, std::vector<CPoint>& pts) const;
    int XAt(int position) const;
    int YOf(double secondary) const;
    // The runs of positions with values inside [first, last).
    std::vector<std::pair<int, int>> ValidRuns(int first, int last) const;
    void AddGaps(int begin, const std::vector<float>& values);
    void AddWeights(const std::vector<float>& values, const std::vector<float>& weights);
    // The value below which `share` of the weight lies, secondary; NaN without weights.
    double WeightedQuantile(double share) const;
    std::pair<int, int> VisibleRange(const CDC& dc) const;

    int m_nCount = 0;
    std::string m_strUnit;
    EAxis m_eAxis;
    double m_dPrimaryFactor = 1.0;
    // The values with every missing one replaced by a neighbour, so that the blocks' pyramids hold no
    // NaN; the gaps say where they were.
    CRmsBlockCache m_values;
    std::vector<std::pair<int, int>> m_arrGaps;
    int m_nStored = 0;
    double m_dLow = 0.0;  // of the values kept, secondary
    double m_dHigh = 0.0;
    bool m_bAnyValue = false;
    // The weights summed in bins of log10(value), kBinsPerDecade a decade from kLowestBinned up.
    std::vector<double> m_arrWeightBins;
    double m_dWeightSum = 0.0;
    Axis m_axis;
};
