#include "diagram/ObjectEx.h"

#include "diagram/AxisScale.h"
#include "diagram/RateSegments.h"
#include "diagram/RecordInfo.h"
#include "platform/DC.h"
#include "platform/DCSelect.h"
#include "platform/Format.h"
#include "platform/NumberText.h"
#include "diagram/ViewSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

namespace {

LOGFONT RowFont()
{
    LOGFONT font;
    font.lfHeight = 33;
    font.lfWidth = 0;
    font.lfFaceName = "굴림";
    return font;
}

}  // namespace

// Every row draws its texts in the one font; a record may hold a million rows.
const LOGFONT CObjectEx::m_lfFont = RowFont();

CObjectEx::CObjectEx() = default;

bool CObjectEx::HitPlot(int x, int y) const
{
    return m_rcPlot.left <= x && x <= m_rcPlot.right && m_rcPlot.bottom < y && y < m_rcPlot.top;
}

bool CObjectEx::HitRow(int /*x*/, int y) const
{
    return m_rcLabel.bottom <= y && y <= m_rcLabel.top;
}

int CObjectEx::HitCursor(int x) const
{
    if (std::abs(static_cast<long long>(x) - m_nCursor1X) <= kCursorHitDistance)
        return 1;
    if (std::abs(static_cast<long long>(x) - m_nCursor2X) <= kCursorHitDistance)
        return 2;
    return 0;
}

void CObjectEx::SetLayoutRect(const CRect& rc, bool vertical)
{
    m_rcPlot.left = rc.left;
    m_rcPlot.right = rc.right;
    if (!vertical)
        return;
    m_rcPlot.top = rc.top - kHeaderHeight;
    m_rcPlot.bottom = rc.bottom + kFooterHeight;
    m_bStrips = true;
}

void CObjectEx::SetLabelRect(const CRect& rc, bool vertical)
{
    m_rcLabel.left = rc.left;
    m_rcLabel.right = rc.right;
    if (vertical) {
        m_rcLabel.top = rc.top;
        m_rcLabel.bottom = rc.bottom;
    }
}

void CObjectEx::SetMarginRect(const CRect& rc, bool vertical)
{
    m_rcMargin.left = rc.left;
    m_rcMargin.right = rc.right;
    if (vertical) {
        m_rcMargin.top = rc.top;
        m_rcMargin.bottom = rc.bottom;
    }
}

void CObjectEx::OffsetY(int /*dy*/, bool /*objects*/) {}

void CObjectEx::MoveRectsY(int dy)
{
    for (CRect* rc : {&m_rcPlot, &m_rcLabel, &m_rcMargin}) {
        rc->top += dy;
        rc->bottom += dy;
    }
}

// Drawing shared by rows and shared diagrams.
namespace {

constexpr LOGPEN SolidPen(COLORREF colour, int width = 1)
{
    return LOGPEN{PS_SOLID, width, colour};
}

// "%.2f" when the value has hundredths, otherwise the whole number.
std::string TickLabel(double t)
{
    if (TruncToInt(100 * t) % 100 != 0)
        return Format("%.2f", t);
    return Format("%d", TruncToInt(t));
}

// The step between x-axis ticks for n records at a zoom factor: finer as the diagram widens.
double TickStep(int n, int zoom, bool integral)
{
    int divisor = 1;
    if (zoom == 2 || zoom == 4 || zoom == 8 || zoom == 16 || zoom == 32)
        divisor = zoom;
    else if (zoom > 32)
        divisor = 64;
    const int base = n / 15;
    if (integral) {
        const int step = base / divisor;
        return step > 0 ? step : 1;
    }
    const double step = static_cast<double>(base) / divisor;
    return step < 1.0 ? 1.0 : step;
}

}  // namespace

bool CObjectEx::IsVisible(const CDC& dc, int slack) const
{
    const CRect clip = dc.GetClipBox();
    const long long top = std::max({m_rcPlot.top, m_rcLabel.top, m_rcPlot.bottom, m_rcLabel.bottom}) + 0LL + slack;
    const long long bottom = std::min({m_rcPlot.bottom, m_rcLabel.bottom, m_rcPlot.top, m_rcLabel.top}) + 0LL - slack;
    return bottom <= clip.top && top >= clip.bottom;
}

void CObjectEx::DrawBaselineLine(CDC& dc) const
{
    const int y = BaselineY();
    CPenSelect pen(dc, SolidPen(m_crAxis));
    dc.MoveTo(m_rcLabel.right - 1, y);
    dc.LineTo(m_rcPlot.right, y);
}

void CObjectEx::FillRect(CDC& dc, const CRect& rc, COLORREF colour)
{
    CPenSelect pen(dc, SolidPen(colour));
    CBrushSelect brush(dc, LOGBRUSH{BS_SOLID, colour});
    dc.Rectangle(rc);
}

void CObjectEx::DrawAxisTicks(CDC& dc, int axisX, int tickX, const double t[4], bool instantaneous) const
{
    const CRect& plot = m_rcPlot;
    CPenSelect pen(dc, SolidPen(m_crAxis));
    dc.MoveTo(axisX, plot.top);
    dc.LineTo(axisX, plot.bottom);

    const int H = std::abs(plot.bottom - plot.top);
    const int h = H / 2;
    CFontSelect font(dc, m_lfFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 0));
    const int oldAlign = dc.SetTextAlign(TA_RIGHT | TA_TOP);
    // A zero full scale (a dead channel) has no ticks to place. A negative one, from a large negative
    // offset, keeps its sign: divided by it, the negative top tick stands at the top, where the trace
    // puts the largest raw value, whose value is negative too.
    const double scale = m_dScaleValue;
    if (scale != 0 && std::isfinite(scale)) {
        for (int i = 0; i < 4; ++i) {
            const int offset = TruncToInt((instantaneous ? h : H) * t[i] / scale);
            const int y = plot.bottom + offset + (instantaneous ? h : 0);
            dc.MoveTo(tickX - 15, y);
            dc.LineTo(tickX, y);
            dc.TextOut(tickX - 20, y + 20, TickLabel(t[i]));
        }
    }
    const int y0 = instantaneous ? plot.bottom + h : plot.bottom;
    dc.MoveTo(tickX - 15, y0);
    dc.LineTo(tickX, y0);
    dc.TextOut(tickX - 20, y0 + 20, "0");
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}

int CObjectEx::SeenPlotRight(const CRect& plot, int dx) const
{
    // The margin strip stays at the window's right edge and covers the plot behind it.
    if (m_rcMargin.right > m_rcMargin.left)
        return std::min(plot.right, m_rcMargin.left + dx);
    return plot.right;
}

void CObjectEx::DrawXAxisTicks(const CViewSettings& view, CDC& dc, const CRecordInfo& record, const CRect& plot,
                               int n, int dx) const
{
    const bool sampleAxis = view.IsSampleAxis();
    const double step = TickStep(n, view.m_nZoom, sampleAxis);
    const int y = view.IsRms() ? plot.bottom : plot.top + (plot.bottom - plot.top) / 2;
    const long long width = static_cast<long long>(plot.right) - plot.left;
    CPenSelect pen(dc, SolidPen(RGB(0, 0, 0)));
    CFontSelect font(dc, m_lfFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 0));
    const int oldAlign = dc.SetTextAlign(TA_CENTER | TA_TOP);
    const CRect clip = dc.GetClipBox();
    // A label stands whole between the label column and the margin strip, clear of every label
    // already in its line; the rate changes' labels take their places first.
    const long long seenLeft = static_cast<long long>(plot.left) + dx + kLabelGap;
    const long long seenRight = static_cast<long long>(SeenPlotRight(plot, dx)) - kLabelGap;
    std::vector<TextSpan> taken;
    const std::vector<RateLabel> rateLabels = PlaceRateLabels(dc, record, plot, n, dx, taken);
    auto visible = [&](long long x) { return x >= clip.left - 1000 && x <= clip.right + 1000; };
    auto tick = [&](long long x, const std::string& label) {
        if (x <= plot.left + dx || !visible(x))
            return;
        dc.MoveTo(static_cast<int>(x), y + 10);
        dc.LineTo(static_cast<int>(x), y - 10);
        if (label.empty())
            return;
        const long long w = dc.GetTextWidth(label);
        if (w > seenRight - seenLeft)
            return;
        const long long left = std::clamp(x - w / 2, seenLeft, seenRight - w);
        const TextSpan span {left, left + w};
        if (Overlaps(taken, span))
            return;
        taken.push_back(span);
        dc.TextOut(static_cast<int>(x + (left - (x - w / 2))), plot.bottom + 70, label);
    };
    if (n > 0 && sampleAxis) {
        const long long s0 = static_cast<long long>(step);
        for (long long i = 1; i <= n / s0; ++i) {
            const long long s = i * s0;
            const long long x = plot.left + width * s / n;
            if (visible(x))  // the label is only formatted for ticks that can be seen
                tick(x, Format("%lld", s));
        }
    } else if (n > 0 && record.m_pRates != nullptr) {
        DrawSegmentTicks(*record.m_pRates, record, step, n, tick, [&](double P) {
            return plot.left + TruncToInt64(static_cast<double>(width) * P / n);
        });
    } else if (n > 0) {
        // The samples per second the trigger index counts in; without it there are no times to write.
        const int lf = record.m_nLineFreq;
        // A record read without a line frequency counts in whole samples per second.
        const long long R = lf > 0 ? static_cast<long long>(TruncToInt(record.m_dSampRate) / lf) * lf : TruncToInt(record.m_dSampRate);
        const double T = record.m_nTriggerSample;
        auto label = [&](long long k, const char* sign) {
            return R > 0 ? Format("%s%d", sign, TruncToInt(k * step * 1000 / static_cast<double>(R))) : std::string();
        };
        auto at = [&](double P) { return plot.left + TruncToInt64(static_cast<double>(width) * P / n); };
        // Forward from the trigger while inside the record; positions at or before its start draw nothing.
        long long k = 1;
        if (T + step <= 0)
            k = static_cast<long long>(std::floor(-T / step)) + 1;
        for (double P = T + k * step; P < n; P = T + (++k) * step)
            if (const long long x = at(P); visible(x))
                tick(x, label(k, ""));
        // Backward; positions beyond the record's end would only fall under the margin strip.
        k = 1;
        if (T - step >= n)
            k = static_cast<long long>(std::floor((T - n) / step)) + 1;
        for (double P = T - k * step; P > 0; P = T - (++k) * step)
            if (const long long x = at(P); visible(x))
                tick(x, label(k, "-"));
    }
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    DrawRateBoundaries(dc, record, plot, n, rateLabels);
}

void CObjectEx::DrawSegmentTicks(const CRateSegments& rates, const CRecordInfo& record, double step, int n,
                                 const std::function<void(long long, const std::string&)>& tick,
                                 const std::function<long long(double)>& at)
{
    // Ticks on round times from the trigger, a step apart as the first rate would put them; each one
    // stands where its time falls in the run of its own rate.
    const int lf = record.m_nLineFreq;
    const double first = rates[0].rate;
    const double R = lf > 0 && TruncToInt(first) >= lf ? static_cast<double>(TruncToInt(first) / lf * lf) : first;
    if (!(R > 0.0))
        return;
    const double dt = step / R;
    const double trigger = rates.SecondsAt(record.m_nTriggerSample);
    const double kLast = std::floor((rates.SecondsAt(n) - trigger) / dt);
    // In a run far slower than the first, ticks would crowd onto each sample: the next one drawn stands
    // at least half a step after the last, so a paint draws no more ticks than the positions allow.
    auto firstFrom = [&](double position) { return std::ceil((rates.SecondsAt(position) - trigger) / dt); };
    const double kFirst = firstFrom(0);
    double lastP = 0;
    for (double k = kFirst; k <= kLast;) {
        const double P = rates.PositionAt(trigger + k * dt);
        if (P < lastP + step / 2 && k != kFirst) {
            k = std::max(k + 1, firstFrom(lastP + step / 2));
            continue;
        }
        if (k != 0 && P > 0 && P < n)
            tick(at(P), Format(k < 0 ? "-%d" : "%d", TruncToInt(std::fabs(k) * step * 1000 / R)));
        lastP = P;
        ++k;
    }
}

bool CObjectEx::Overlaps(const std::vector<TextSpan>& taken, const TextSpan& span)
{
    return std::any_of(taken.begin(), taken.end(),
                       [&](const TextSpan& t) { return span.left < t.right + kLabelGap && t.left < span.right + kLabelGap; });
}

std::vector<CObjectEx::RateBoundary> CObjectEx::RateBoundaries(const CRateSegments& rates, const CRect& plot, int n,
                                                               const CRect& clip)
{
    std::vector<RateBoundary> boundaries;
    const long long width = static_cast<long long>(plot.right) - plot.left;
    for (int k = 1; k < rates.GetCount(); ++k) {
        if (rates[k].rate == rates[k - 1].rate || rates[k].begin >= n)
            continue;
        const long long x = plot.left + width * rates[k].begin / n;
        if (x >= clip.left - 1000 && x <= clip.right + 1000)
            boundaries.push_back({k, x});
    }
    return boundaries;
}

std::vector<CObjectEx::RateLabel> CObjectEx::PlaceRateLabels(const CDC& dc, const CRecordInfo& record, const CRect& plot,
                                                             int n, int dx, std::vector<TextSpan>& tickLine) const
{
    std::vector<RateLabel> labels;
    if (record.m_pRates == nullptr || n <= 0)
        return labels;
    const CRateSegments& rates = *record.m_pRates;
    const long long seenLeft = static_cast<long long>(plot.left) + dx + kLabelGap;
    const long long seenRight = static_cast<long long>(SeenPlotRight(plot, dx)) - kLabelGap;
    // Over the plot's top a label follows its line where the one before leaves room. Where it does not,
    // it goes down into the time labels' line, whose labels give way to it, when the rate switches
    // rather than drifts; only where another rate's label is there too is it left out. Its line always shows.
    long long textEnd = std::numeric_limits<long long>::min();
    for (const auto [k, x] : RateBoundaries(rates, plot, n, dc.GetClipBox())) {
        RateLabel label {x, Format("%g Hz", rates[k].rate), true, false};
        const long long w = dc.GetTextWidth(label.text);
        if (x > textEnd) {
            textEnd = x + 15 + w + 30;
            labels.push_back(label);
            continue;
        }
        // A rate that only drifts (a sampler following the line frequency) leaves the time labels alone;
        // a switch of the sampling itself takes their place.
        if (std::fabs(rates[k].rate - rates[k - 1].rate) < kRateSwitchShare * rates[k - 1].rate)
            continue;
        label.top = false;
        for (const bool right : {true, false}) {
            const TextSpan span = right ? TextSpan {x + 15, x + 15 + w} : TextSpan {x - 15 - w, x - 15};
            if (span.left < seenLeft || span.right > seenRight || Overlaps(tickLine, span))
                continue;
            label.right = right;
            tickLine.push_back(span);
            labels.push_back(label);
            break;
        }
    }
    return labels;
}

void CObjectEx::DrawRateBoundaries(CDC& dc, const CRecordInfo& record, const CRect& plot, int n,
                                   const std::vector<RateLabel>& labels) const
{
    if (record.m_pRates == nullptr || n <= 0)
        return;
    CPenSelect pen(dc, LOGPEN{PS_DASH, 1, RGB(96, 96, 96)});
    CFontSelect font(dc, m_lfFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(RGB(96, 96, 96));
    const int oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    for (const RateBoundary& boundary : RateBoundaries(*record.m_pRates, plot, n, dc.GetClipBox())) {
        dc.MoveTo(static_cast<int>(boundary.x), plot.top);
        dc.LineTo(static_cast<int>(boundary.x), plot.bottom);
    }
    for (const RateLabel& label : labels) {
        if (label.top) {
            dc.TextOut(static_cast<int>(label.x) + 15, plot.top + 10, label.text);
            continue;
        }
        dc.SetTextAlign((label.right ? TA_LEFT : TA_RIGHT) | TA_TOP);
        dc.TextOut(static_cast<int>(label.right ? label.x + 15 : label.x - 15), plot.bottom + 70, label.text);
        dc.SetTextAlign(TA_LEFT | TA_TOP);
    }
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}

bool CObjectEx::TriggerX(const CRecordInfo& record, const CRect& plot, int& x)
{
    // Without a last sample number there is no place for the trigger.
    if (record.m_nEndSamp == 0)
        return false;
    x = TruncToInt(plot.left + static_cast<double>(plot.right - plot.left) * record.m_nTriggerSample / record.m_nEndSamp);
    return true;
}

void CObjectEx::DrawTriggerMark(CDC& dc, const CRecordInfo& record) const
{
    int x = 0;
    if (!TriggerX(record, m_rcPlot, x))
        return;
    CPenSelect pen(dc, LOGPEN{PS_SOLID, 5, RGB(0, 0, 0)});
    dc.MoveTo(x, m_rcPlot.top);
    dc.LineTo(x, m_rcPlot.bottom);
}

void CObjectEx::DrawTriggerLabel(CDC& dc, const CRecordInfo& record, const CRect& plot, const LOGFONT& lf)
{
    int x = 0;
    if (!TriggerX(record, plot, x))
        return;
    int align = TA_CENTER | TA_TOP;
    if (x < plot.left + 350)
        align = TA_LEFT | TA_TOP;
    else if (x > plot.right - 350)
        align = TA_RIGHT | TA_TOP;
    CFontSelect font(dc, lf);
    const int oldAlign = dc.SetTextAlign(align);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.TextOut(x, plot.top, "Trigger Time");
    dc.TextOut(x, plot.top - 70, record.m_strTriggerTime);
    dc.SetBkMode(oldMode);
    dc.SetTextAlign(oldAlign);
}

void CObjectEx::GetAxisTicks(double t[4]) const
{
    AxisTicks(NiceScale(m_dScaleValue), m_bInstantaneous, t);
}

void CObjectEx::DrawXAxisUnit(CDC& dc, const CViewSettings& view, int dx) const
{
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 0));
    const int oldAlign = dc.SetTextAlign(TA_RIGHT | TA_TOP);
    CFontSelect font(dc, m_lfFont);
    dc.TextOut(m_rcMargin.left + dx - 10, m_rcMargin.bottom + 50, view.IsSampleAxis() ? "Sample Num." : "msec");
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}
