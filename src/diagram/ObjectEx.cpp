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
    auto visible = [&](long long x) { return x >= clip.left - 1000 && x <= clip.right + 1000; };
    auto tick = [&](long long x, const std::string& label) {
        if (x <= plot.left + dx || !visible(x))
            return;
        dc.MoveTo(static_cast<int>(x), y + 10);
        dc.LineTo(static_cast<int>(x), y - 10);
        if (!label.empty())
            dc.TextOut(static_cast<int>(x), plot.bottom + 70, label);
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
    DrawRateBoundaries(dc, record, plot, n);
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

void CObjectEx::DrawRateBoundaries(CDC& dc, const CRecordInfo& record, const CRect& plot, int n) const
{
    if (record.m_pRates == nullptr || n <= 0)
        return;
    const CRateSegments& rates = *record.m_pRates;
    const long long width = static_cast<long long>(plot.right) - plot.left;
    const CRect clip = dc.GetClipBox();
    CPenSelect pen(dc, LOGPEN{PS_DASH, 1, RGB(96, 96, 96)});
    CFontSelect font(dc, m_lfFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(RGB(96, 96, 96));
    const int oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    // A rate's text is left out where it would run into the one before; its line always shows.
    long long textEnd = std::numeric_limits<long long>::min();
    for (int k = 1; k < rates.GetCount(); ++k) {
        if (rates[k].rate == rates[k - 1].rate || rates[k].begin >= n)
            continue;
        const long long x = plot.left + width * rates[k].begin / n;
        if (x < clip.left - 1000 || x > clip.right + 1000)
            continue;
        dc.MoveTo(static_cast<int>(x), plot.top);
        dc.LineTo(static_cast<int>(x), plot.bottom);
        const std::string text = Format("%g Hz", rates[k].rate);
        if (x > textEnd) {
            dc.TextOut(static_cast<int>(x) + 15, plot.top + 10, text);
            // The device has no text measure: a character is taken as wide as the font is high.
            textEnd = x + 15 + static_cast<long long>(text.size()) * std::abs(m_lfFont.lfHeight) + 30;
        }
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
