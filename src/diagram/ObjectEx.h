#pragma once

#include "platform/Colour.h"
#include "platform/CompactText.h"
#include "platform/LogFont.h"
#include "platform/Object.h"
#include "platform/Rect.h"

#include <functional>
#include <string>
#include <vector>

class CDC;
class CRateSegments;
class CWaveScratch;
struct CRecordInfo;
struct CViewSettings;

// What a diagram row and a signal group share: geometry, colours, font, cursors, height,
// selection and the display switches. Logical units are 0.1 mm with y growing upward.
class CObjectEx : public CObject {
public:
    static constexpr COLORREF kBackNormal = RGB(235, 235, 215);
    static constexpr COLORREF kBackSelected = RGB(192, 224, 224);
    static constexpr int kHeaderHeight = 30;
    static constexpr int kFooterHeight = 50;
    static constexpr int kCursorHitDistance = 30;

    CObjectEx();
    const char* GetRuntimeClassName() const override { return "CObjectEx"; }

    // The raw range rule of channels and groups: a reset starts the range at raw, else raw widens it.
    static void UpdateRange(int raw, bool reset, int& min, int& max)
    {
        if (reset)
            min = max = raw;
        else if (raw < min)
            min = raw;
        else if (raw > max)
            max = raw;
    }

    // Drawing, in logical units; dx and dy are the scroll offsets of the drawing. The label column and
    // the margin strip are drawn shifted right by dx so that they stay in place while rows scroll.
    virtual void Draw(const CViewSettings& /*view*/, CDC& /*dc*/, const CRecordInfo& /*record*/, int /*dx*/, int /*dy*/,
                      int /*groupMode*/) const {}
    virtual void DrawBackground(CDC& /*dc*/, int /*dx*/, int /*dy*/, int /*groupMode*/) const {}
    virtual void DrawTitle(CDC& /*dc*/, int /*dx*/, int /*dy*/) const {}
    virtual void DrawWave(const CViewSettings& /*view*/, CDC& /*dc*/, const CRecordInfo& /*record*/, int /*dx*/,
                          int /*dy*/, int /*startX*/, int /*startY*/, int /*furtherX*/, int /*baseY*/,
                          double /*fullScale*/, int /*unitKind*/, CWaveScratch& /*scratch*/) const {}
    virtual void DrawTrigger(CDC& /*dc*/, const CRecordInfo& /*record*/) const {}
    virtual void DrawCursor1(CDC& /*dc*/, const CRecordInfo& /*record*/, int /*dx*/, int /*dy*/, int /*draw*/) const {}
    virtual void DrawCursor2(CDC& /*dc*/, const CRecordInfo& /*record*/, int /*dx*/, int /*dy*/, int /*draw*/) const {}
    // A cursor follows the pointer at x (logical units from the window's left edge; dx, dy the scroll
    // position): its position, its sample and the channel's values there. The line itself is drawn
    // by the view over its picture, so the draw flag only says whether this row has a line.
    virtual void TrackCursor1(int /*x*/, int /*y*/, int /*dx*/, int /*dy*/, int /*draw*/) {}
    virtual void TrackCursor2(int /*x*/, int /*y*/, int /*dx*/, int /*dy*/, int /*draw*/) {}
    // Whether any part of the row (label column or plot), reaching slack logical units further up and
    // down, lies inside the clip box vertically; rows outside it need not be drawn.
    bool IsVisible(const CDC& dc, int slack = 0) const;
    // How far past its edges a row may draw (a text below its margin, a line's caps): 10 mm.
    static constexpr int kEdgeSlack = 1000;

    virtual void SetPlotBackColor(COLORREF c) { m_crPlotBack = c; }
    virtual void SetAxisColor(COLORREF c) { m_crAxis = c; }
    virtual void SetBackColor(COLORREF c) { m_crBack = c; }
    virtual void SetDigitalColor(COLORREF c) { m_crDigital = c; }
    virtual COLORREF GetPlotBackColor() const { return m_crPlotBack; }
    virtual COLORREF GetAxisColor() const { return m_crAxis; }
    virtual COLORREF GetBackColor() const { return m_crBack; }
    virtual COLORREF GetDigitalColor() const { return m_crDigital; }

    virtual void SetCursor1X(int x) { m_nCursor1X = x; }
    virtual void SetCursor2X(int x) { m_nCursor2X = x; }
    int GetCursor1X() const { return m_nCursor1X; }
    int GetCursor2X() const { return m_nCursor2X; }

    virtual bool HitPlot(int x, int y) const;
    virtual bool HitRow(int x, int y) const;
    virtual int HitCursor(int x) const;

    virtual void SetLayoutRect(const CRect& rc, bool vertical);
    virtual CRect GetPlotRect() const { return m_rcPlot; }
    virtual void SetLabelRect(const CRect& rc, bool vertical);
    virtual CRect GetLabelRect() const { return m_rcLabel; }
    virtual void SetMarginRect(const CRect& rc, bool vertical);
    virtual CRect GetMarginRect() const { return m_rcMargin; }
    // The strips above and below the plot where SetLayoutRect left them, kept as the plot's edges.
    CRect GetHeaderRect() const
    {
        return m_bStrips ? CRect{m_rcPlot.left, m_rcPlot.top + kHeaderHeight, m_rcPlot.right, m_rcPlot.top} : CRect{};
    }
    CRect GetFooterRect() const
    {
        return m_bStrips ? CRect{m_rcPlot.left, m_rcPlot.bottom, m_rcPlot.right, m_rcPlot.bottom - kFooterHeight} : CRect{};
    }
    virtual void OffsetY(int dy, bool objects);

    virtual void SetHeight(int h) { m_nHeight = h; }
    virtual int GetHeight() const { return m_nHeight; }
    virtual int GetLabelHeight() const { return m_rcLabel.bottom - m_rcLabel.top; }
    virtual bool GetLegend() const { return m_bLegend; }
    virtual void SetLegend(bool b) { m_bLegend = b; }
    virtual void SetInstantaneous(bool b) { m_bInstantaneous = b; }
    virtual void SetShowPrimary(bool b) { m_bShowPrimary = b; }
    bool IsInstantaneous() const { return m_bInstantaneous; }
    bool IsShowPrimary() const { return m_bShowPrimary; }
    bool IsSelected() const { return m_bSelected; }

    // The four tick values of the value axis from the scale that CalcAxisScale left.
    void GetAxisTicks(double t[4]) const;

    const LOGFONT& GetFont() const { return m_lfFont; }
    std::string GetScaleUnit() const { return m_strScaleUnit.Str(); }
    double GetScaleValue() const { return m_dScaleValue; }

protected:
    void MoveRectsY(int dy);
    // The baseline of the plot: its middle for instantaneous values, its bottom for RMS values.
    int BaselineY() const { return m_bInstantaneous ? m_rcPlot.top + (m_rcPlot.bottom - m_rcPlot.top) / 2 : m_rcPlot.bottom; }
    // The baseline drawn in the axis colour from the label column's edge to the plot's right edge.
    void DrawBaselineLine(CDC& dc) const;
    // The x axis's unit ("msec" or "Sample Num.") under the margin's right edge.
    void DrawXAxisUnit(CDC& dc, const CViewSettings& view, int dx) const;
    // Fills rc with a one-unit pen and a solid brush of one colour.
    static void FillRect(CDC& dc, const CRect& rc, COLORREF colour);
    // The value axis of a row or a shared diagram: the axis line at axisX, four ticks and the zero tick
    // ending at tickX, labelled from t (the scale is m_dScaleValue).
    void DrawAxisTicks(CDC& dc, int axisX, int tickX, const double t[4], bool instantaneous) const;
    // The x-axis ticks over plot for n records.
    void DrawXAxisTicks(const CViewSettings& view, CDC& dc, const CRecordInfo& record, const CRect& plot,
                        int n, int dx) const;
    // A record whose rate changes: the time ticks from each run's own rate (tick(x, label), at(position)),
    // and a thin dashed line with the new rate where the rate changes.
    static void DrawSegmentTicks(const CRateSegments& rates, const CRecordInfo& record, double step, int n,
                                 const std::function<void(long long, const std::string&)>& tick,
                                 const std::function<long long(double)>& at);
    // Where each rate change's label goes: over the plot's top, or in the time labels' line at the right
    // or the left of its line; what it takes in that line is added to tickLine.
    struct TextSpan {
        long long left;
        long long right;
    };
    struct RateLabel {
        long long x;
        std::string text;
        bool top;
        bool right;
    };
    // The rate changes within the first n samples whose line falls near the clip box: k of the rate
    // taken up, and its line's x.
    struct RateBoundary {
        int k;
        long long x;
    };
    static std::vector<RateBoundary> RateBoundaries(const CRateSegments& rates, const CRect& plot, int n, const CRect& clip);
    std::vector<RateLabel> PlaceRateLabels(const CDC& dc, const CRecordInfo& record, const CRect& plot, int n, int dx,
                                           std::vector<TextSpan>& tickLine) const;
    void DrawRateBoundaries(CDC& dc, const CRecordInfo& record, const CRect& plot, int n,
                            const std::vector<RateLabel>& labels) const;
    static bool Overlaps(const std::vector<TextSpan>& taken, const TextSpan& span);
    // The plot's right edge as the window shows it, in document x.
    int SeenPlotRight(const CRect& plot, int dx) const;
    // Between labels of one line, and between a label and the plot's visible edges.
    static constexpr int kLabelGap = 5;
    // The share by which a rate must change for its label to take a time label's place.
    static constexpr double kRateSwitchShare = 0.1;
    // The "Trigger Time" label with the trigger time over the trigger position.
    static void DrawTriggerLabel(CDC& dc, const CRecordInfo& record, const CRect& plot, const LOGFONT& font);
    static bool TriggerX(const CRecordInfo& record, const CRect& plot, int& x);
    // The trigger mark over m_rcPlot: a black line 5 units wide at the trigger position.
    void DrawTriggerMark(CDC& dc, const CRecordInfo& record) const;

public:
    CRect m_rcPlot;
    CRect m_rcLabel;
    CRect m_rcMargin;
    COLORREF m_crPlotBack = RGB(255, 255, 255);
    COLORREF m_crAxis = RGB(0, 0, 0);
    COLORREF m_crBack = kBackNormal;
    COLORREF m_crDigital = RGB(255, 128, 64);
    COLORREF m_crWave = RGB(0, 0, 0);
    int m_nCursor1X = 0;
    int m_nCursor2X = 0;
    int m_nHeight = 0;
    bool m_bSelected = false;
    bool m_bLegend = false;
    bool m_bInstantaneous = true;
    bool m_bShowPrimary = false;

protected:
    // Whether the layout gave the row its header and footer strips: status rows have none.
    bool m_bStrips = false;

public:
    static const LOGFONT m_lfFont;
    double m_dScaleValue = 0.0;
    // Set by the scale of an analog row or a group; status rows never have one.
    CCompactText m_strScaleUnit;
};
