// Drawing of an analog channel's row: label column, value axis, x-axis ticks, title and trace.
#include "model/AnalogObj.h"

#include "diagram/RecordInfo.h"
#include "diagram/SampleTimeline.h"
#include "diagram/WaveScratch.h"
#include "model/ColumnSearch.h"
#include "platform/DC.h"
#include "platform/DCSelect.h"
#include "platform/Format.h"
#include "platform/NumberText.h"
#include "platform/UnitMapping.h"
#include "diagram/ViewSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The device column a logical x lands in, as the device context maps it.
int DeviceColumn(int x, int dpi, int origin)
{
    return CUnitMapping::ToDevice(x, dpi) + origin;
}

// Collects a trace as at most four points per device column (first, lowest, highest, last). The device
// context draws each segment of a one-pixel trace on its own with both end pixels, so the segments of
// one column cover its lowest to highest pixel whichever points they pass, and the segments between
// columns are kept: the pixels are those of every segment.
class CEnvelope {
public:
    explicit CEnvelope(std::vector<CPoint>& out) : m_out(out) {}
    void Add(const CPoint& p, int column)
    {
        if (m_count == 0 || column != m_column) {
            Flush();
            m_column = column;
            m_first = m_low = m_high = m_last = p;
            m_lowIndex = m_highIndex = 0;
            m_count = 1;
            return;
        }
        if (p.y < m_low.y) {
            m_low = p;
            m_lowIndex = m_count;
        }
        if (p.y > m_high.y) {
            m_high = p;
            m_highIndex = m_count;
        }
        m_last = p;
        ++m_count;
    }
    void Flush()
    {
        if (m_count == 0)
            return;
        Push(m_first);
        if (m_count > 1) {
            const bool lowFirst = m_lowIndex <= m_highIndex;
            Push(lowFirst ? m_low : m_high);
            Push(lowFirst ? m_high : m_low);
            Push(m_last);
        }
        m_count = 0;
    }

private:
    // A repeated point would only add a segment that paints its own end pixel again.
    void Push(const CPoint& p)
    {
        if (m_out.empty() || !(m_out.back() == p))
            m_out.push_back(p);
    }

    std::vector<CPoint>& m_out;
    int m_column = 0;
    int m_count = 0;
    CPoint m_first, m_low, m_high, m_last;
    int m_lowIndex = 0;
    int m_highIndex = 0;
};

}  // namespace

void CAnalogObj::Draw(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int /*groupMode*/) const
{
    FillRect(dc, m_rcLabel.Shifted(dx, 0), m_crBack);
    DrawValueAxis(dc, dx, dy);
    if (view.IsSampleAxis())
        DrawSampleAxis(view, dc, record, dx, dy);
    else
        DrawTimeAxis(view, dc, record, dx, dy);
    DrawTitle(dc, dx, dy);
}

void CAnalogObj::DrawBackground(CDC& dc, int dx, int /*dy*/, int /*groupMode*/) const
{
    FillRect(dc, m_rcMargin.Shifted(dx, 0), m_crBack);
}

void CAnalogObj::DrawValueAxis(CDC& dc, int dx, int /*dy*/) const
{
    double t[4];
    GetAxisTicks(t);
    const int ax = m_rcLabel.right + dx;
    DrawAxisTicks(dc, ax, ax, t, m_bInstantaneous);
}

void CAnalogObj::DrawSampleAxis(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int /*dy*/) const
{
    DrawXAxisTicks(view, dc, record, m_rcPlot, GetValueCount(), dx);
}

void CAnalogObj::DrawTimeAxis(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy) const
{
    // One tick drawing serves both axes; it labels the ticks as the view's x-axis mode says.
    DrawSampleAxis(view, dc, record, dx, dy);
}

namespace {

// Positions of the first smallest and the first largest of v[first, end): the extremes in one pass that
// vector units can run, then where they stand.
template <typename T>
std::pair<int, int> FirstExtremes(const T* v, int first, int end)
{
    T low = v[first];
    T high = v[first];
    for (int i = first + 1; i < end; ++i) {
        low = v[i] < low ? v[i] : low;
        high = v[i] > high ? v[i] : high;
    }
    int lowAt = first;
    while (v[lowAt] != low)
        ++lowAt;
    int highAt = first;
    while (v[highAt] != high)
        ++highAt;
    return {lowAt, highAt};
}

// A column of a few samples is read whole: no pyramid is worth building for a view zoomed in.
constexpr int kFewSamples = 64;


}  // namespace

std::pair<int, int> CAnalogObj::RmsExtremes(int first, int end) const
{
    return m_rmsBlocks.FirstExtremes(first, end);
}

std::pair<int, int> CAnalogObj::ExtremePositions(int first, int end) const
{
    if (!m_bInstantaneous && HasAnalysis())
        return RmsExtremes(first, end);
    return RawExtremes(first, end);
}

std::pair<int, int> CAnalogObj::RawExtremes(int first, int end) const
{
    if (end - first <= kFewSamples) {
        return m_arrRaw.IsWide() ? FirstExtremes(m_arrRaw.WideData(), first, end)
                                 : FirstExtremes(m_arrRaw.NarrowData(), first, end);
    }
    const RawMarks at = LocateRawExtremes(first, end, [](size_t begin, size_t stop) { return stop - begin == 1; });
    return {at.lowAt, at.highAt};
}

void CAnalogObj::PrepareDrawing()
{
    if (m_arrRaw.IsFloat() || IsPreparedForDrawing())
        return;
    const size_t n = static_cast<size_t>(m_arrRaw.GetSize());
    if (m_arrRaw.IsWide()) {
        m_pWidePyramid = std::make_unique<CMinMaxPyramid<std::int32_t>>();
        m_pWidePyramid->Build(m_arrRaw.WideData(), n);
    } else {
        m_pNarrowPyramid = std::make_unique<CMinMaxPyramid<std::int16_t>>();
        m_pNarrowPyramid->Build(m_arrRaw.NarrowData(), n);
    }
}

bool CAnalogObj::IsPreparedForDrawing() const
{
    if (m_arrRaw.IsFloat())
        return true;
    const size_t n = static_cast<size_t>(m_arrRaw.GetSize());
    if (m_arrRaw.IsWide())
        return m_pWidePyramid && m_pWidePyramid->GetSize() == n;
    return m_pNarrowPyramid && m_pNarrowPyramid->GetSize() == n;
}

CAnalogObj::RawMarks CAnalogObj::LocateRawExtremes(int first, int end, const std::function<bool(size_t, size_t)>& precise) const
{
    auto locate = [&](const auto* pyramid, const auto* values) {
        if (pyramid == nullptr) {
            // Not prepared: the column read whole gives the same first extremes.
            const auto [lowAt, highAt] = FirstExtremes(values, first, end);
            return RawMarks {lowAt, values[lowAt], highAt, values[highAt]};
        }
        const auto at = pyramid->LocateFirstExtremes(values, static_cast<size_t>(first), static_cast<size_t>(end), precise);
        return RawMarks {static_cast<int>(at.lowBegin), at.low, static_cast<int>(at.highBegin), at.high};
    };
    const bool prepared = IsPreparedForDrawing();
    return m_arrRaw.IsWide() ? locate(prepared ? m_pWidePyramid.get() : nullptr, m_arrRaw.WideData())
                             : locate(prepared ? m_pNarrowPyramid.get() : nullptr, m_arrRaw.NarrowData());
}

void CAnalogObj::PrefetchRawColumn(int first, int end) const
{
    if (m_arrRaw.IsWide() && m_pWidePyramid && m_pWidePyramid->IsBuilt())
        m_pWidePyramid->Prefetch(m_arrRaw.WideData(), static_cast<size_t>(first), static_cast<size_t>(end));
    else if (!m_arrRaw.IsWide() && m_pNarrowPyramid && m_pNarrowPyramid->IsBuilt())
        m_pNarrowPyramid->Prefetch(m_arrRaw.NarrowData(), static_cast<size_t>(first), static_cast<size_t>(end));
}

int CAnalogObj::RawTraceY(int raw, int baseline, int halfHeight, double F) const
{
    if (F == 0)
        return baseline;
    const double r = m_dA < 0 ? -static_cast<double>(raw) : raw;
    return TruncToInt(baseline - halfHeight * (r / F));
}

void CAnalogObj::DrawFloatTrace(CDC& dc, const TraceScale& s, int first, int last, const TraceX& xAt,
                                std::vector<CPoint>& pts) const
{
    // The y of record i, or none where its value (or its window's RMS) is missing.
    auto yAt = [&](int i, int& y) {
        const double v = m_bInstantaneous ? GetRawValue(i) : GetRmsWindow(i) / (m_dA * 0.01);
        if (!std::isfinite(v))
            return false;
        if (s.F == 0) {
            y = s.baseline;
            return true;
        }
        const double r = m_bInstantaneous ? (m_dA < 0 ? -v : v) : std::trunc(v);
        const double scaled = s.baseline - (m_bInstantaneous ? s.half : s.height) * (r / s.F);
        y = static_cast<int>(std::clamp(std::trunc(scaled), -1e9, 1e9));
        return true;
    };
    pts.clear();
    if (first == 0)
        pts.push_back(s.start);
    auto flush = [&] {
        if (pts.size() >= 2)
            dc.Polyline(pts.data(), static_cast<int>(pts.size()));
        pts.clear();
    };
    for (int i = first; i < last; ++i) {
        int y = 0;
        if (yAt(i, y)) {
            pts.push_back({xAt(i), y});
        } else {
            // A missing value breaks the trace: what came before ends here.
            flush();
        }
    }
    flush();
}

int CAnalogObj::TraceY(int i, int baseline, int halfHeight, int height, double F) const
{
    if (m_bInstantaneous)
        return RawTraceY(GetRaw(i), baseline, halfHeight, F);
    if (F == 0)
        return baseline;
    const double v = static_cast<double>(TruncToInt64(GetRmsWindow(i) / (m_dA * 0.01)));
    return TruncToInt(baseline - height * (v / F));
}

int CAnalogObj::TraceX::operator()(int i) const
{
    return TruncToInt(static_cast<double>(timeline.GetSample(i)) / n * width + left);
}

CAnalogObj::TraceScale CAnalogObj::ScaleOf(const CRecordInfo& record, int startX, int startY, int baseY,
                                           double fullScale, int unitKind) const
{
    const CRect& plot = m_rcPlot;
    TraceScale s;
    s.half = (plot.bottom - plot.top) / 2;
    s.height = plot.bottom - plot.top;
    if (record.m_nGroupMode == 0) {
        s.baseline = BaselineY();
        s.start = {plot.left, s.baseline};
        if (m_bInstantaneous) {
            s.F = static_cast<double>(std::max<long long>(std::llabs(static_cast<long long>(m_nRawMin)), m_nRawMax));
            if (s.F == 0)
                s.F = 10;
        } else {
            s.F = static_cast<double>(TruncToInt64(m_dMaxRms / (m_dA * 0.01) * 1.1));
        }
    } else {
        s.start = {startX, startY};
        s.baseline = baseY;
        const double c = m_bInstantaneous ? fullScale : fullScale / (m_dA * 0.01) * 1.1;
        // Float samples may span less than one unit: their scale is not cut to an integer.
        s.F = IsFloat() && m_bInstantaneous ? c : std::trunc(c);
        if (!std::isfinite(s.F))
            s.F = 0;
        if (unitKind > m_nUnitKind)
            s.F *= std::pow(1000.0, unitKind - m_nUnitKind);
    }
    if (IsFloat() && m_bInstantaneous && record.m_nGroupMode == 0) {
        s.F = std::max(-m_dRawMin, m_dRawMax);
        if (!(s.F > 0))
            s.F = 1;
    }
    return s;
}

std::pair<int, int> CAnalogObj::VisibleRange(const CViewSettings& view, const CDC& dc, const TraceX& xAt) const
{
    const int n = xAt.n;
    if (!m_pTimeline->IsSorted() || view.m_bEverySample)
        return {0, n};
    const CRect clip = dc.GetClipBox();
    const int margin = 20;  // two pixels at the widest device resolution used for drawing rows
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (xAt(mid) < clip.left - margin)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int first = std::max(0, lo - 1);
    lo = first;
    hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (xAt(mid) <= clip.right + margin)
            lo = mid + 1;
        else
            hi = mid;
    }
    return {first, std::min(n, lo + 1)};
}

bool CAnalogObj::RmsBlocksKept(int first, int last, CWaveScratch& scratch) const
{
    bool kept = true;
    if (first >= last)
        return true;
    for (int block = CRmsBlockCache::BlockOf(first); block <= CRmsBlockCache::BlockOf(last - 1); ++block) {
        if (m_rmsBlocks.Find(block) != nullptr) {
            scratch.NoteRmsBlockDrawn(*this, block);
            continue;
        }
        kept = false;
        scratch.RequestRmsBlock(*this, block);
    }
    return kept;
}

void CAnalogObj::DrawWave(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int /*dy*/,
                          int startX, int startY, int /*furtherX*/, int baseY, double fullScale, int unitKind,
                          CWaveScratch& scratch) const
{
    CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, m_crWave});
    const TraceScale scale = ScaleOf(record, startX, startY, baseY, fullScale, unitKind);
    const int n = GetValueCount();
    // The plain drawing draws every row, visible or not, as the fast one is measured against it.
    if (n > 0 && m_pTimeline != nullptr && (view.m_bEverySample || IsVisible(dc))) {
        const TraceX xAt {*m_pTimeline, n, static_cast<double>(m_rcPlot.right - m_rcPlot.left), m_rcPlot.left};
        const auto [first, last] = VisibleRange(view, dc, xAt);
        // An RMS trace waits for its scale and for the blocks of its visible samples, never drawing a
        // wrong one; whoever owns the scratch computes the blocks it notes.
        if (!m_bInstantaneous && HasAnalysis() && (!record.m_bRmsScaleReady || !RmsBlocksKept(first, last, scratch))) {
            DrawRmsPending(dc, record.m_bRmsScaleReady ? KeptRmsPercent(first, last) : 0);
            return FinishWave(view, dc, record, dx);
        }
        if (IsFloat())
            DrawFloatTrace(dc, scale, first, last, xAt, scratch.Points());
        else if (view.m_bEverySample)
            DrawEverySample(dc, scale, xAt);
        else
            DrawEnvelope(dc, scale, first, last, xAt, scratch.Points());
    }
    FinishWave(view, dc, record, dx);
}

void CAnalogObj::DrawEverySample(CDC& dc, const TraceScale& s, const TraceX& xAt) const
{
    // Holds every sample and keeps none of it.
    const int n = xAt.n;
    std::vector<CPoint> pts;
    pts.reserve(static_cast<size_t>(n) + 1);
    pts.push_back(s.start);
    for (int i = 0; i < n; ++i)
        pts.push_back({xAt(i), TraceY(i, s.baseline, s.half, s.height, s.F)});
    dc.Polyline(pts.data(), static_cast<int>(pts.size()));
}

void CAnalogObj::DrawEnvelope(CDC& dc, const TraceScale& s, int first, int last, const TraceX& xAt,
                              std::vector<CPoint>& pts) const
{
    // The buffer is the painter's, so that a repaint allocates nothing once drawn.
    pts.clear();
    pts.reserve(static_cast<size_t>(std::min(last - first, 4 * 8192)) + 1);
    CEnvelope envelope(pts);
    const int dpi = dc.GetLogicalDpiX();
    const int origin = dc.GetViewportOrg().x;
    if (first == 0)
        envelope.Add(s.start, DeviceColumn(s.start.x, dpi, origin));
    // Sorted sample numbers put the records of one device column next to each other: per column only
    // the first, the last and the two extremes are evaluated. The trace is monotone in the raw value
    // (and in the window RMS), so the extremes of the trace are those of the samples.
    auto column = [&](int i) { return DeviceColumn(xAt(i), dpi, origin); };
    const bool sorted = m_pTimeline->IsSorted();
    auto add = [&](int k, int y) {
        const CPoint p {xAt(k), y};
        envelope.Add(p, DeviceColumn(p.x, dpi, origin));
    };
    const std::function<bool(size_t, size_t)> sameX = [&](size_t begin, size_t stop) {
        return xAt(static_cast<int>(begin)) == xAt(static_cast<int>(stop - 1));
    };
    ForEachColumn(first, last, sorted, column, [&](int i, int end) {
        if (m_bInstantaneous && end - i > kFewSamples) {
            // An extreme's point needs only its value and its x: the pyramid stops at a block of
            // records that share one x, short of the record itself.
            PrefetchRawColumn(end, std::min(last, end + (end - i)));  // the next column, likely as wide
            const RawMarks m = LocateRawExtremes(i, end, sameX);
            const bool lowFirst = m.lowAt <= m.highAt;
            add(i, TraceY(i, s.baseline, s.half, s.height, s.F));
            add(lowFirst ? m.lowAt : m.highAt, RawTraceY(lowFirst ? m.low : m.high, s.baseline, s.half, s.F));
            add(lowFirst ? m.highAt : m.lowAt, RawTraceY(lowFirst ? m.high : m.low, s.baseline, s.half, s.F));
            add(end - 1, TraceY(end - 1, s.baseline, s.half, s.height, s.F));
        } else {
            const auto [low, high] = ExtremePositions(i, end);
            for (const int k : {i, std::min(low, high), std::max(low, high), end - 1})
                add(k, TraceY(k, s.baseline, s.half, s.height, s.F));
        }
    });
    envelope.Flush();
    dc.Polyline(pts.data(), static_cast<int>(pts.size()));
}

void CAnalogObj::FinishWave(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx) const
{
    // Far outside the clip box the text shows nothing, as a vector picture of a tall record would
    // otherwise hold for every row.
    if (record.m_nGroupMode == 0 && IsVisible(dc, kEdgeSlack))
        DrawXAxisUnit(dc, view, dx);
}

int CAnalogObj::KeptRmsPercent(int first, int last) const
{
    if (first >= last)
        return 100;
    const int begin = CRmsBlockCache::BlockOf(first);
    const int end = CRmsBlockCache::BlockOf(last - 1) + 1;
    int kept = 0;
    for (int block = begin; block < end; ++block)
        kept += m_rmsBlocks.Find(block) != nullptr ? 1 : 0;
    return static_cast<int>(static_cast<long long>(kept) * 100 / (end - begin));
}

void CAnalogObj::DrawRmsPending(CDC& dc, int percent) const
{
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(kPendingColour);
    const int oldAlign = dc.SetTextAlign(TA_CENTER | TA_TOP);
    // Larger and bolder than the row's labels, so that it reads as a message and not as a value.
    LOGFONT lf = m_lfFont;
    lf.lfHeight = kPendingTextHeight;
    lf.lfWeight = 700;
    CFontSelect font(dc, lf);
    const CRect& plot = m_rcPlot;
    const int middle = (plot.top + plot.bottom) / 2;
    dc.TextOut((plot.left + plot.right) / 2, middle + kPendingTextHeight / 2, Format("Computing RMS\xE2\x80\xA6 %d%%", percent));
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}
