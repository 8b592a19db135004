/*
 * Implements one diagram row: its layout, colours, title, trigger mark and two cursors. Cursor
 * positions are kept in the coordinates of the scrolled content, while mouse positions arrive in
 * window coordinates and gain the scroll offset dx. Tracking a cursor first limits its position to
 * the visible plot and then derives the sample under it. Trigger rows take no part in cursor
 * handling, and digital rows differ in layout and title.
 */
#include "diagram/Obj.h"

#include "diagram/ObjectKind.h"
#include "diagram/RecordInfo.h"
#include "platform/DC.h"
#include "platform/DCSelect.h"
#include "platform/NumberText.h"
#include "platform/Random.h"

#include <algorithm>

// A digital row changes only its plot rectangle here: the horizontal edges each time, the vertical
// ones on request. Other kinds leave everything to the base class.
void CObj::SetLayoutRect(const CRect& rc, bool vertical)
{
    if (m_nType != kKindDigital) {
        CObjectEx::SetLayoutRect(rc, vertical);
        return;
    }
    m_rcPlot.left = rc.left;
    m_rcPlot.right = rc.right;
    if (vertical) {
        m_rcPlot.top = rc.top;
        m_rcPlot.bottom = rc.bottom;
    }
}

void CObj::OffsetY(int dy, bool /*objects*/)
{
    MoveRectsY(dy);
}

void CObj::SetColourIndex(int n, CRandom& random)
{
    if (m_nType == kKindDigital || m_nType == kKindTrigger)
        return;
    // All three draws happen whatever n is, so the index does not change how far the random
    // sequence advances. Draws of at most 127 keep the strong component at 128 or more and the
    // others at 127 or less.
    const int low1 = random.Next(127);
    const int low2 = random.Next(127);
    const int high = 255 - random.Next(127);
    // Index 4 gives 4 % 3 = 1 and a reddish colour. Multiples of three, and negative indices, end
    // in the blue default.
    switch (n % 3) {
    case 1: m_crWave = RGB(high, low1, low2); break;
    case 2: m_crWave = RGB(low1, high, low2); break;
    default: m_crWave = RGB(low1, low2, high); break;
    }
}

void CObj::SetRandomColour(CRandom& random)
{
    // Separate statements fix the order of the draws as red, green, blue; inside one expression
    // that order would not be guaranteed.
    const int r = random.Next(255);
    const int g = random.Next(255);
    const int b = random.Next(255);
    m_crWave = RGB(r, g, b);
}

void CObj::SelectAt(int /*flags*/, int x, int y, int dx, int dy)
{
    m_bSelected = HitPlot(x + dx, y + dy);
    m_crBack = m_bSelected ? kBackSelected : kBackNormal;
}

// Maps the cursor's place across the plot to a sample: with the plot from 100 to 1100, a cursor at
// 350 and 2000 values, 0.25 * 2000 gives sample 500. The cast comes before the division, which
// would otherwise lose the fraction.
void CObj::CalcCursorSample(int cursor)
{
    const int c = cursor == 1 ? m_nCursor1X : m_nCursor2X;
    const int width = m_rcPlot.right - m_rcPlot.left;
    // A row without width has no sample under any cursor but the first.
    const int s = width == 0 ? 0
                             : TruncToInt(static_cast<double>(c - m_rcPlot.left) / width * GetValueCount());
    SetCursorSample(cursor, s);
}

void CObj::DrawTitle(CDC& dc, int dx, int /*dy*/) const
{
    CFontSelect font(dc, m_lfFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(m_crWave);
    // Moving the label by dx cancels the horizontal scroll, so the title stays at the left of the
    // window.
    const CRect R = m_rcLabel.Shifted(dx, 0);
    if (m_nType == kKindDigital) {
        const int oldAlign = dc.SetTextAlign(TA_RIGHT | TA_TOP);
        dc.TextOut(R.right - 30, R.top, m_strName);
        dc.SetTextAlign(oldAlign);
    } else {
        const int oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
        dc.TextOut(R.left + 50, R.top + (R.bottom - R.top) / 2 + 25, m_strName + "/" + m_strScaleUnit.Str());
        dc.SetTextAlign(oldAlign);
    }
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}

void CObj::DrawTrigger(CDC& dc, const CRecordInfo& record) const
{
    if (m_nType == kKindTrigger) {
        if (record.m_nGroupMode == 0)
            DrawTriggerLabel(dc, record, m_rcPlot, m_lfFont);
        return;
    }
    DrawTriggerMark(dc, record);
}

void CObj::ClampCursors(int dx)
{
    if (m_nType == kKindTrigger)
        return;
    m_nCursor1X = ClampedCursorX(m_nCursor1X, dx);
    m_nCursor2X = ClampedCursorX(m_nCursor2X, dx);
}

// Takes a content position. With the label ending at 200, the margin starting at 1000 and dx =
// 500, a cursor at 700 or less moves to 707 and one at 1500 or more to 1497. The left limit is
// tested first and wins if the plot is too narrow for both.
int CObj::ClampedCursorX(int c, int dx) const
{
    if (c - dx <= m_rcLabel.right)
        return m_rcLabel.right + dx + 7;
    if (c >= m_rcMargin.left + dx)
        return m_rcMargin.left + dx - 3;
    return c;
}

// Unlike ClampedCursorX, this takes a window position. With the same numbers, x = 300 becomes 800,
// x = 205 becomes 707 and x = 998 becomes 1497.
int CObj::TrackedCursorX(int x, int dx) const
{
    if (x > m_rcLabel.right + 7)
        return x < m_rcMargin.left - 3 ? x + dx : m_rcMargin.left + dx - 3;
    return m_rcLabel.right + dx + 7;
}

void CObj::TrackCursor1(int x, int /*y*/, int dx, int /*dy*/, int /*draw*/)
{
    if (m_nType == kKindTrigger)
        return;
    // The position must be set first, because CalcCursorSample reads it.
    m_nCursor1X = TrackedCursorX(x, dx);
    CalcCursorSample(1);
}

void CObj::TrackCursor2(int x, int /*y*/, int dx, int /*dy*/, int /*draw*/)
{
    if (m_nType == kKindTrigger)
        return;
    m_nCursor2X = TrackedCursorX(x, dx);
    CalcCursorSample(2);
}

void CObj::DrawCursor(CDC& dc, int c, COLORREF colour, int draw) const
{
    // A line far outside the clip box shows nothing: a vector picture of a tall record would hold
    // one for every row.
    if (m_nType == kKindTrigger || !draw || !IsVisible(dc, kEdgeSlack))
        return;
    // Saved before the raster mode changes, so that RestoreDC brings the old mode back; later
    // drawing would otherwise be combined with what is already on the surface.
    const int saved = dc.SaveDC();
    dc.SetROP2(R2_NOTXORPEN);
    CPenSelect pen(dc, LOGPEN{PS_SOLID, 6, colour});
    dc.MoveTo(c, m_rcPlot.top);
    dc.LineTo(c, m_rcPlot.bottom);
    dc.RestoreDC(saved);
}

void CObj::DrawCursor1(CDC& dc, const CRecordInfo& /*record*/, int /*dx*/, int /*dy*/, int draw) const
{
    DrawCursor(dc, m_nCursor1X, kCursor1Colour, draw);
}

void CObj::DrawCursor2(CDC& dc, const CRecordInfo& /*record*/, int /*dx*/, int /*dy*/, int draw) const
{
    DrawCursor(dc, m_nCursor2X, kCursor2Colour, draw);
}

void CObj::DrawPlotArea(CDC& dc, int /*dx*/, int /*dy*/, int groupMode) const
{
    // Kinds numbered from kKindDigital up paint their own plot in every group mode.
    if (groupMode != 0 && m_nType < kKindDigital)
        return;  // the group paints the shared plot
    FillRect(dc, m_rcPlot, m_crPlotBack);
}

void CObj::DrawBaseline(CDC& dc, int /*dx*/, int /*dy*/) const
{
    if (m_nType != kKindTrigger)
        DrawBaselineLine(dc);
}
