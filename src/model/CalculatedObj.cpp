/*
 * Keeps one computed value per sample position and paints it as a row with its own axis.
 * StoreBlock takes the values block by block, notes where values are missing, gathers the extremes
 * and weights, and settles the axis again. Until the last block is in, the row paints a
 * placeholder and its axis stays at a default span. After that, painting narrows the positions to
 * the clip box, splits them at the gaps and draws one polyline per run. Values are stored in
 * secondary units and scaled when read, while the settled axis is already on the side shown, so it
 * must be settled again when the side or the factor changes.
 */
#include "model/CalculatedObj.h"

#include "diagram/ObjectKind.h"
#include "diagram/RecordInfo.h"
#include "diagram/SampleTimeline.h"
#include "diagram/ViewSettings.h"
#include "diagram/WaveScratch.h"
#include "model/ColumnSearch.h"
#include "platform/DC.h"
#include "platform/DCSelect.h"
#include "platform/NumberText.h"
#include "platform/UnitMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr COLORREF kPendingColour = RGB(160, 160, 160);
// The weighted values' bins: 1e-6 to 1e9, a 7.5 % step; values beyond fall in the end bins.
constexpr int kBinsPerDecade = 32;
constexpr double kLowestBinned = 1e-6;
constexpr int kBins = 15 * kBinsPerDecade;
// The axis of weighted values reaches a little above the value below which this share of the weight lies.
constexpr double kWeightedTopShare = 0.9;
const char* const kEllipsis = "\xE2\x80\xA6";
// A value this small against the row's largest magnitude is zero within the sums' rounding.
constexpr double kZeroShare = 1e-9;

// The prefix that brings x into [1, 1000), for the units that take one.
std::pair<double, std::string> Prefixed(double x, const std::string& unit)
{
    // Zero, negative and non-finite magnitudes keep the plain unit, since the loops below have no
    // sensible prefix for them. Callers therefore pass an absolute value.
    if (unit == "Hz" || !(x > 0.0) || !std::isfinite(x))
        return {1.0, unit};
    static const char* const kPrefixes[] = {"m", "", "k", "M", "G"};
    int prefix = 1;
    double factor = 1.0;
    // 12500 gives factor 1000 and "k", so it reads 12.5; 0.02 gives factor 0.001 and "m", so it
    // reads 20. Past the ends of the table the last prefix stays: 0.0002 reads 0.2 with "m".
    while (x / factor >= 1000.0 && prefix < 4) {
        factor *= 1000.0;
        ++prefix;
    }
    while (x / factor < 1.0 && prefix > 0) {
        factor /= 1000.0;
        --prefix;
    }
    return {factor, kPrefixes[prefix] + unit};
}

std::string Number(double v, int digits)
{
    char text[48];
    // The digits are significant digits, not decimals, and trailing zeros drop out: with 6 digits
    // 49.98765 reads 49.9877 and 50 reads 50.
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return text;
}

}  // namespace

// A negative count becomes an empty row. The axis is settled here too, so that the scale unit is
// set before the first block arrives.
CCalculatedObj::CCalculatedObj(int count, std::string unit, EAxis axis)
    : m_nCount(std::max(0, count)), m_strUnit(std::move(unit)), m_eAxis(axis)
{
    m_nType = kKindCalculated;
    m_bInstantaneous = axis == EAxis::AroundZero;
    SettleAxis();
}

// Adds the block's missing stretches as half-open pairs in row positions. It has to see the values
// before StoreBlock fills the holes. Blocks may arrive in any order, hence the sort; afterwards
// the gaps are ascending and neither overlap nor touch, which ValueAt and ValidRuns rely on.
void CCalculatedObj::AddGaps(int begin, const std::vector<float>& values)
{
    for (size_t i = 0; i < values.size();) {
        if (std::isfinite(values[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < values.size() && !std::isfinite(values[end]))
            ++end;
        m_arrGaps.emplace_back(begin + static_cast<int>(i), begin + static_cast<int>(end));
        i = end;
    }
    std::sort(m_arrGaps.begin(), m_arrGaps.end());
    // A gap across a block boundary comes in two pieces; they become one.
    std::vector<std::pair<int, int>> merged;
    for (const auto& gap : m_arrGaps) {
        if (!merged.empty() && merged.back().second >= gap.first)
            merged.back().second = std::max(merged.back().second, gap.second);
        else
            merged.push_back(gap);
    }
    m_arrGaps = std::move(merged);
}

void CCalculatedObj::AddWeights(const std::vector<float>& values, const std::vector<float>& weights)
{
    if (m_arrWeightBins.empty())
        m_arrWeightBins.assign(kBins, 0.0);
    const size_t count = std::min(values.size(), weights.size());
    for (size_t i = 0; i < count; ++i) {
        const double v = values[i];
        const double w = weights[i];
        if (!std::isfinite(v) || !(w > 0.0) || !std::isfinite(w))
            continue;
        // Zero and negative values have no logarithm and go to the lowest bin. For v = 2,
        // log10(2e6) is 6.301, times 32 is 201.6, so its weight lands in bin 201.
        const double decades = v > 0.0 ? std::log10(v / kLowestBinned) : 0.0;
        const int bin = std::clamp(static_cast<int>(std::floor(decades * kBinsPerDecade)), 0, kBins - 1);
        m_arrWeightBins[static_cast<size_t>(bin)] += w;
        m_dWeightSum += w;
    }
}

// Adds up the bins from the lowest until the share is reached and returns that bin's upper edge,
// so the result can lie up to one bin step above the true value. A quantile in bin 201 comes back
// as 10^(202/32 - 6), about 2.05.
double CCalculatedObj::WeightedQuantile(double share) const
{
    if (!(m_dWeightSum > 0.0))
        return NAN;
    double below = 0.0;
    for (int bin = 0; bin < kBins; ++bin) {
        below += m_arrWeightBins[static_cast<size_t>(bin)];
        if (below >= share * m_dWeightSum)
            return kLowestBinned * std::pow(10.0, static_cast<double>(bin + 1) / kBinsPerDecade);
    }
    // Reached when rounding leaves the bins' sum just under the requested share; the top of the
    // binned range stands in.
    return kLowestBinned * std::pow(10.0, static_cast<double>(kBins) / kBinsPerDecade);
}

// A block counts once: a second delivery of the same block, or an index outside the row, is
// ignored, so m_nStored and the weights are not counted twice.
void CCalculatedObj::StoreBlock(int block, std::vector<float> values, const std::vector<float>& weights)
{
    if (block < 0 || block >= BlockCount() || HasBlock(block))
        return;
    const int begin = BlockBegin(block);
    // A short block is padded with NaN, which then counts as a gap; a long one is cut at the end
    // of the block or the row.
    values.resize(static_cast<size_t>(std::min(kBlockSamples, m_nCount - begin)), NAN);
    AddGaps(begin, values);
    if (!weights.empty())
        AddWeights(values, weights);
    // The extremes, then every missing value takes its neighbour's.
    float fill = 0.0f;
    bool found = false;
    for (const float v : values)
        if (std::isfinite(v)) {
            // Holes at the start of the block take its first finite value, later ones the value
            // before them. A block without any finite value is filled with 0, and its gap covers
            // it whole.
            if (!found)
                fill = v;
            found = true;
            m_dLow = m_bAnyValue ? std::min<double>(m_dLow, v) : v;
            m_dHigh = m_bAnyValue ? std::max<double>(m_dHigh, v) : v;
            m_bAnyValue = true;
        }
    for (float& v : values) {
        if (std::isfinite(v))
            fill = v;
        else
            v = fill;
    }
    m_values.Store(block, std::move(values));
    ++m_nStored;
    // The last block to arrive is the one that moves the axis off its default span.
    SettleAxis();
}

std::vector<int> CCalculatedObj::MissingBlocks() const
{
    std::vector<int> missing;
    for (int block = 0; block < BlockCount(); ++block)
        if (!HasBlock(block))
            missing.push_back(block);
    return missing;
}

double CCalculatedObj::ValueAt(int position) const
{
    if (position < 0 || position >= m_nCount)
        return NAN;
    const std::vector<float>* values = m_values.Find(CRmsBlockCache::BlockOf(position));
    if (values == nullptr)
        return NAN;
    // Pairing the position with the largest int finds the first gap that begins after it, so the
    // gap before that is the last one beginning at or before the position. With a gap [10, 20),
    // position 19 is missing and 20 has a value. Without this test the filler would pass for a
    // real value.
    const auto gap = std::upper_bound(m_arrGaps.begin(), m_arrGaps.end(), std::make_pair(position, INT32_MAX));
    if (gap != m_arrGaps.begin() && std::prev(gap)->second > position)
        return NAN;
    const double v = (*values)[static_cast<size_t>(position - BlockBegin(CRmsBlockCache::BlockOf(position)))];
    return v * (m_bShowPrimary ? m_dPrimaryFactor : 1.0);
}

bool CCalculatedObj::HasCursorBlock(int cursor) const
{
    // A cursor outside the row is judged by the nearest block. Once that block is in, ValueAt
    // yields NaN and the text becomes "-" instead of staying at the ellipsis.
    return HasBlock(CRmsBlockCache::BlockOf(std::clamp(GetCursorSample(cursor), 0, std::max(0, m_nCount - 1))));
}

double CCalculatedObj::ZeroBelow() const
{
    const double side = m_bShowPrimary ? m_dPrimaryFactor : 1.0;
    return kZeroShare * std::max(std::fabs(m_dLow), std::fabs(m_dHigh)) * side;
}

std::string CCalculatedObj::ValueText(double v, int digits) const
{
    if (!std::isfinite(v))
        return "-";
    // What is left of a sum that cancels (a cleared current's I0, its P) reads as the zero it is.
    if (std::fabs(v) < ZeroBelow())
        v = 0.0;
    // The prefix is chosen from the magnitude and the sign stays with v: -12500 W reads "-12.5
    // kW".
    const auto [factor, unit] = Prefixed(std::fabs(v), m_strUnit);
    return Number(v / factor, digits) + " " + unit;
}

std::string CCalculatedObj::CursorText(int cursor) const
{
    if (!HasCursorBlock(cursor))
        return kEllipsis;
    // Frequency moves little around a large value and takes no prefix, so it gets six digits where
    // other units get four.
    return ValueText(ValueAt(GetCursorSample(cursor)), m_strUnit == "Hz" ? 6 : 4);
}

std::string CCalculatedObj::DeltaText() const
{
    if (!HasCursorBlock(1) || !HasCursorBlock(2))
        return kEllipsis;
    return ValueText(ValueAt(GetCursorSample(2)) - ValueAt(GetCursorSample(1)), 4);
}

CCalculatedObj::Axis CCalculatedObj::CalcAxis() const
{
    Axis axis;
    const double side = m_bShowPrimary ? m_dPrimaryFactor : 1.0;
    const double low = m_dLow * side;
    const double high = m_dHigh * side;
    // While blocks are missing, or when no position has a value, the extremes are not usable, and
    // the default span of 0 to 1 with the unprefixed unit stands in.
    if (!m_bAnyValue || !IsComplete()) {
        axis.unit = m_strUnit;
        return axis;
    }
    switch (m_eAxis) {
    case EAxis::FromZero: {
        // Weighted values reach the axis top only as far as their weight's upper quantile does.
        const double weighted = WeightedQuantile(kWeightedTopShare) * side;
        axis.low = 0.0;
        // The quantile is a bin's upper edge and may exceed the largest value, hence the min. With
        // 90 % of the weight near 2 and a stray 500, the top is about 1.1 * 2.05 = 2.26 instead of
        // 550.
        axis.high = 1.1 * std::max(std::isfinite(weighted) ? std::min(weighted, high) : high, 0.0);
        break;
    }
    case EAxis::AroundZero:
        axis.high = 1.1 * std::max(std::fabs(low), std::fabs(high));
        axis.low = -axis.high;
        break;
    case EAxis::AroundValues: {
        const double middle = 0.5 * (low + high);
        // 0.55 of the span leaves a twentieth of it free on either side: 49.9 to 50.1 gives 49.89
        // to 50.11. The second term keeps a constant row from collapsing: a steady 50 gets 49.95
        // to 50.05.
        const double half = std::max(0.55 * (high - low), 1e-3 * std::max(1.0, std::fabs(middle)));
        axis.low = middle - half;
        axis.high = middle + half;
        break;
    }
    }
    // A row of zeros would give an axis without height, and YOf divides by that height. It becomes
    // -1 to 1; the second line builds on the low already moved.
    if (!(axis.high > axis.low)) {
        axis.low = axis.low - 1.0;
        axis.high = axis.low + 2.0;
    }
    // One prefix, taken from the end farther from zero, serves every tick, so the labels share the
    // unit in the title.
    const auto [factor, unit] = Prefixed(std::max(std::fabs(axis.low), std::fabs(axis.high)), m_strUnit);
    axis.prefixFactor = factor;
    axis.unit = unit;
    return axis;
}

void CCalculatedObj::SettleAxis()
{
    m_axis = CalcAxis();
    m_strScaleUnit = m_axis.unit;
}

// Takes a stored secondary value and scales it to the side of m_axis. Passing a value from ValueAt
// would apply the primary factor twice.
int CCalculatedObj::YOf(double secondary) const
{
    const double v = secondary * (m_bShowPrimary ? m_dPrimaryFactor : 1.0);
    const double share = (v - m_axis.low) / (m_axis.high - m_axis.low);
    // Values beyond the axis (a loop's |Z| as its current dies) stay on the plot's edge.
    const double y = m_rcPlot.bottom + std::clamp(share, 0.0, 1.0) * (m_rcPlot.top - m_rcPlot.bottom);
    return static_cast<int>(std::trunc(y));
}

int CCalculatedObj::XAt(int position) const
{
    // With a timeline the place follows the position's sample number, so x need not grow with the
    // position; VisibleRange and DrawRun check IsSorted for that reason.
    const double sample = m_pTimeline != nullptr ? static_cast<double>(m_pTimeline->GetSample(position)) : position;
    return TruncToInt(sample / m_nCount * (m_rcPlot.right - m_rcPlot.left) + m_rcPlot.left);
}

void CCalculatedObj::Draw(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int /*groupMode*/) const
{
    FillRect(dc, m_rcLabel.Shifted(dx, 0), m_crBack);
    DrawValueAxis(dc, dx);
    DrawXAxisTicks(view, dc, record, m_rcPlot, m_nCount, dx);
    DrawTitle(dc, dx, dy);
}

void CCalculatedObj::DrawBackground(CDC& dc, int dx, int /*dy*/, int /*groupMode*/) const
{
    FillRect(dc, m_rcMargin.Shifted(dx, 0), m_crBack);
}

void CCalculatedObj::DrawBaseline(CDC& dc, int /*dx*/, int /*dy*/) const
{
    // The zero line where the axis holds zero, else the plot's bottom edge.
    const bool zero = m_axis.low <= 0.0 && m_axis.high >= 0.0;
    // An axis of -110 to 110 gives 110 / 220 = 0.5, a line at mid-height; a frequency axis of
    // 49.89 to 50.11 does not hold zero and gets the bottom edge.
    const double share = zero ? -m_axis.low / (m_axis.high - m_axis.low) : 0.0;
    const int y = TruncToInt(m_rcPlot.bottom + share * (m_rcPlot.top - m_rcPlot.bottom));
    CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, m_crAxis});
    dc.MoveTo(m_rcLabel.right, y);
    dc.LineTo(m_rcPlot.right, y);
}

void CCalculatedObj::DrawValueAxis(CDC& dc, int dx) const
{
    const CRect& plot = m_rcPlot;
    const int x = m_rcLabel.right + dx;
    CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, m_crAxis});
    dc.MoveTo(x, plot.top);
    dc.LineTo(x, plot.bottom);
    // The default span of an incomplete row says nothing about its values, so the axis line goes
    // without ticks.
    if (!IsComplete())
        return;
    CFontSelect font(dc, m_lfFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 0));
    const int oldAlign = dc.SetTextAlign(TA_RIGHT | TA_TOP);
    // Five ticks from the bottom to the top, labelled in the axis unit.
    for (int k = 0; k <= 4; ++k) {
        const double v = m_axis.low + (m_axis.high - m_axis.low) * k / 4.0;
        const int y = TruncToInt(plot.bottom + (plot.top - plot.bottom) * k / 4.0);
        dc.MoveTo(x - 15, y);
        dc.LineTo(x, y);
        dc.TextOut(x - 20, y + (k == 4 ? 0 : 20), Number(v / m_axis.prefixFactor, 4));
    }
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}

void CCalculatedObj::DrawPending(CDC& dc) const
{
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(kPendingColour);
    const int oldAlign = dc.SetTextAlign(TA_CENTER | TA_TOP);
    CFontSelect font(dc, m_lfFont);
    dc.TextOut((m_rcPlot.left + m_rcPlot.right) / 2, (m_rcPlot.top + m_rcPlot.bottom) / 2, kEllipsis);
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}

std::pair<int, int> CCalculatedObj::VisibleRange(const CDC& dc) const
{
    // The binary search below needs x to grow with the position; unsorted samples can put any
    // position inside the clip box, so the whole row is taken.
    if (m_pTimeline != nullptr && !m_pTimeline->IsSorted())
        return {0, m_nCount};
    const CRect clip = dc.GetClipBox();
    const int margin = 20;
    const auto firstBeyond = [this](int x) {
        int lo = 0, hi = m_nCount;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (XAt(mid) <= x)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    // One position beyond each side is kept, so that the line segments crossing the edges of the
    // widened clip box are drawn.
    return {std::max(0, firstBeyond(clip.left - margin) - 1), std::min(m_nCount, firstBeyond(clip.right + margin) + 1)};
}

// Walks the sorted gaps and collects what lies between them: [0, 100) with gaps [10, 20) and [50,
// 60) gives [0, 10), [20, 50) and [60, 100). Each run becomes a polyline of its own, so no line
// bridges a gap.
std::vector<std::pair<int, int>> CCalculatedObj::ValidRuns(int first, int last) const
{
    std::vector<std::pair<int, int>> runs;
    int at = first;
    for (const auto& [begin, end] : m_arrGaps) {
        if (end <= at)
            continue;
        if (begin >= last)
            break;
        if (begin > at)
            runs.emplace_back(at, begin);
        at = std::max(at, end);
    }
    if (at < last)
        runs.emplace_back(at, last);
    return runs;
}

void CCalculatedObj::DrawRun(CDC& dc, int first, int last, std::vector<CPoint>& pts) const
{
    const int dpi = dc.GetLogicalDpiX();
    const int origin = dc.GetViewportOrg().x;
    // Columns are device pixels, with the viewport origin added, because several logical x can
    // share one pixel.
    const auto column = [&](int i) { return CUnitMapping::ToDevice(XAt(i), dpi) + origin; };
    const auto value = [this](int i) {
        const int block = CRmsBlockCache::BlockOf(i);
        // Dereferences the block unchecked: DrawWave must have seen IsComplete before any run is
        // drawn.
        return static_cast<double>((*m_values.Find(block))[static_cast<size_t>(i - BlockBegin(block))]);
    };
    const bool sorted = m_pTimeline == nullptr || m_pTimeline->IsSorted();
    pts.clear();
    ForEachColumn(first, last, sorted, column, [&](int i, int end) {
        const auto [low, high] = m_values.FirstExtremes(i, end);
        // First, both extremes in the order they occur, then last: for [100, 110) with the low at
        // 107 and the high at 103 the points are 100, 103, 107, 109. This keeps the column's full
        // height and joins it correctly to its neighbours.
        for (const int k : {i, std::min(low, high), std::max(low, high), end - 1}) {
            const CPoint p {XAt(k), YOf(value(k))};
            if (pts.empty() || !(pts.back() == p))
                pts.push_back(p);
        }
    });
    // A polyline needs two points, so a run that falls on a single point repeats it.
    if (pts.size() == 1)
        pts.push_back(pts.back());
    if (!pts.empty())
        dc.Polyline(pts.data(), static_cast<int>(pts.size()));
}

void CCalculatedObj::DrawWave(const CViewSettings& view, CDC& dc, const CRecordInfo& /*record*/, int dx, int /*dy*/,
                              int /*startX*/, int /*startY*/, int /*furtherX*/, int /*baseY*/, double /*fullScale*/,
                              int /*unitKind*/, CWaveScratch& scratch) const
{
    if (!IsVisible(dc) && !view.m_bEverySample)
        return;
    if (!IsComplete()) {
        DrawPending(dc);
    } else if (m_nCount > 0) {
        CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, m_crWave});
        const auto [first, last] = view.m_bEverySample ? std::make_pair(0, m_nCount) : VisibleRange(dc);
        for (const auto& [begin, end] : ValidRuns(first, last))
            DrawRun(dc, begin, end, scratch.Points());
    }
    // In either group mode: the row's group draws nothing of its own.
    DrawXAxisUnit(dc, view, dx);
}
