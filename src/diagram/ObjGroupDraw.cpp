// Drawing of a signal group: in group mode 0 every request goes on to the rows; in group mode 1 an
// analog group draws one shared diagram with its channels overlaid on a common scale, while a calculated
// row, alone in its group with an axis of its own, still draws itself.
#include "diagram/ObjGroup.h"

#include "diagram/ObjectKind.h"
#include "diagram/RecordInfo.h"
#include "platform/DC.h"
#include "platform/DCSelect.h"
#include "diagram/ViewSettings.h"

#include <algorithm>
#include <cstdlib>

namespace {

// DrawWave writes this beside the legend of a shared diagram. CObjectEx::DrawXAxisUnit holds the
// same two strings, so a change of wording belongs in both places.
const char* XAxisUnit(const CViewSettings& view)
{
    return view.IsSampleAxis() ? "Sample Num." : "msec";
}

}  // namespace

// Tests for mode 1 exactly, while DrawPlotArea, DrawBackground and Draw take every nonzero mode as
// group mode. DrawTrigger and DrawCursor use it to choose between one mark for the group and one
// per row.
bool CObjGroup::IsSharedDiagram(int groupMode) const
{
    return groupMode == 1 && m_nKind != kKindDigital && m_nKind != kKindTrigger && m_nKind != kKindCalculated;
}

void CObjGroup::DrawPlotArea(CDC& dc, int dx, int dy, int groupMode) const
{
    // A trigger group passes this test too: in group mode it fills its own plot, and DrawBaseline
    // then leaves out its line.
    if (groupMode != 0 && m_nKind != kKindDigital && m_nKind != kKindCalculated) {
        if (IsVisible(dc)) {
            FillRect(dc, m_rcPlot, m_crPlotBack);
            DrawBaseline(dc, dx, dy);
        }
        return;
    }
    for (CObj* object : m_lstObjects) {
        if (!object->IsVisible(dc))
            continue;
        object->DrawPlotArea(dc, dx, dy, groupMode);
        object->DrawBaseline(dc, dx, dy);
    }
}

void CObjGroup::DrawBaseline(CDC& dc, int /*dx*/, int /*dy*/) const
{
    if (m_nKind != kKindTrigger)
        DrawBaselineLine(dc);
}

void CObjGroup::DrawWave(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int /*startX*/,
                         int startY, int /*furtherX*/, int baseY, double /*fullScale*/, int /*unitKind*/,
                         CWaveScratch& scratch) const
{
    CFontSelect font(dc, m_lfFont);
    // Digital rows get zero for the base line, full scale and unit kind, whatever the group mode.
    if (m_nKind == kKindDigital) {
        for (CObj* object : m_lstObjects)
            object->DrawWave(view, dc, record, dx, dy, m_rcPlot.left, startY, 0, 0, 0.0, 0, scratch);
        return;
    }
    // Outside the shared diagram the rows keep the caller's startY and baseY and get the group's
    // raw maximum as full scale.
    if (record.m_nGroupMode != 1 || m_nKind == kKindCalculated) {
        for (CObj* object : m_lstObjects)
            object->DrawWave(view, dc, record, dx, dy, m_rcPlot.left, startY, m_rcPlot.left, baseY,
                             static_cast<double>(m_nRawMax), m_nUnitKind, scratch);
        return;
    }
    // Replaces the caller's startY and baseY, so that every channel of the overlay stands on the
    // same line: the plot's middle for instantaneous values, its bottom for RMS.
    const int yb = BaselineY();
    // The larger distance from zero on either side: a raw range of -300 to 200 gives 300. Widening
    // to 64 bits comes before the absolute value because the most negative int has no positive
    // counterpart in int.
    long long F = std::max<long long>(m_nRawMax, std::llabs(static_cast<long long>(m_nRawMin)));
    // A range of nothing but zeros would leave a full scale of zero; 10 stands in for it.
    if (F == 0)
        F = 10;
    int i = 0;
    // The common full scale: the raw extreme, or in RMS display the largest RMS of the channels.
    double scale = static_cast<double>(F);
    // A fractional range takes precedence over the integer one: -0.25 to 0.1 gives 0.25. If both
    // ends are zero, the integer scale stays.
    if (m_bFloatRange && std::max(-m_dRawMin, m_dRawMax) > 0)
        scale = std::max(-m_dRawMin, m_dRawMax);
    // Must come after both raw scales, since it overrides whichever was chosen.
    if (!m_bInstantaneous)
        scale = m_dMaxRms;
    // Gates the legend alone; the channels' DrawWave is called even when the group is outside the
    // clip box.
    const bool visible = IsVisible(dc);
    const CRect footer = GetFooterRect();
    for (CObj* object : m_lstObjects) {
        if (m_nKind != kKindTrigger && visible) {
            // Each legend entry has 500 units: the third channel starts 1000 right of the plot's
            // left edge. The line takes 100 and the name begins at 105, so a name wider than 395
            // runs into the next entry. Adding dx keeps the legend in place while the plot
            // scrolls.
            const int x = footer.left + 500 * i + dx;
            // With y growing upward, this is 20 below the plot's bottom, and the text at y + 20
            // has its top level with that bottom.
            const int y = footer.bottom + 30;
            {
                CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, object->GetColor()});
                dc.MoveTo(x, y);
                dc.LineTo(x + 100, y);
            }
            const int oldMode = dc.SetBkMode(TRANSPARENT);
            const COLORREF oldColour = dc.SetTextColor(object->GetColor());
            const int oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
            dc.TextOut(x + 105, y + 20, object->GetName());
            dc.SetTextColor(RGB(0, 0, 0));
            dc.SetTextAlign(TA_RIGHT | TA_TOP);
            dc.TextOut(m_rcMargin.left + dx - 10, y + 20, XAxisUnit(view));
            dc.SetTextAlign(oldAlign);
            dc.SetTextColor(oldColour);
            dc.SetBkMode(oldMode);
        }
        object->DrawWave(view, dc, record, dx, dy, m_rcPlot.left, yb, m_rcPlot.left, yb, scale, m_nUnitKind, scratch);
        ++i;
    }
}

void CObjGroup::DrawTrigger(CDC& dc, const CRecordInfo& record) const
{
    // In mode 1 the trigger group writes one label over its own plot; in other modes it falls
    // through to its rows.
    if (m_nKind == kKindTrigger && record.m_nGroupMode == 1) {
        DrawTriggerLabel(dc, record, m_rcPlot, m_lfFont);
        return;
    }
    if (IsSharedDiagram(record.m_nGroupMode)) {
        if (IsVisible(dc))
            DrawTriggerMark(dc, record);
        return;
    }
    for (CObj* object : m_lstObjects)
        if (object->IsVisible(dc))
            object->DrawTrigger(dc, record);
}

void CObjGroup::Draw(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int groupMode) const
{
    if (m_nKind == kKindDigital) {
        for (CObj* object : m_lstObjects)
            if (object->IsVisible(dc))
                object->Draw(view, dc, record, dx, dy, groupMode);
        return;
    }
    // Calculated rows are passed mode 0 even in group mode, so that each draws as a row of its
    // own. Trigger groups skip this branch in both modes.
    if (m_nKind != kKindTrigger && (groupMode == 0 || m_nKind == kKindCalculated)) {
        for (CObj* object : m_lstObjects)
            if (object->IsVisible(dc))
                object->Draw(view, dc, record, dx, dy, 0);
        return;
    }
    if (!IsVisible(dc))
        return;
    // The fill comes first because the axis and title are drawn on top of it. For a trigger group
    // the blank label column is all that is drawn.
    FillRect(dc, m_rcLabel.Shifted(dx, 0), m_crBack);
    if (m_nKind == kKindTrigger)
        return;
    DrawValueAxis(dc, dx, dy);
    if (view.IsSampleAxis())
        DrawSampleAxis(view, dc, record, dx, dy);
    else
        DrawTimeAxis(view, dc, record, dx, dy);
    DrawTitle(dc, dx, dy);
}

void CObjGroup::DrawBackground(CDC& dc, int dx, int dy, int groupMode) const
{
    // Unlike in Draw, digital groups are not excepted here: in group mode one fill covers the
    // margin strip of the whole group.
    if (groupMode != 0 && m_nKind != kKindCalculated) {
        if (IsVisible(dc))
            FillRect(dc, m_rcMargin.Shifted(dx, 0), m_crBack);
        return;
    }
    for (CObj* object : m_lstObjects)
        if (object->IsVisible(dc))
            object->DrawBackground(dc, dx, dy, 0);
}

void CObjGroup::DrawTitle(CDC& dc, int dx, int /*dy*/) const
{
    CFontSelect font(dc, m_lfFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(m_crWave);
    const CRect R = m_rcLabel.Shifted(dx, 0);
    int oldAlign = 0;
    if (m_nKind != kKindDigital) {
        oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
        // bottom - top is negative, so this starts 25 above the column's middle: top 1000 and
        // bottom 600 give 825. Text hangs down from that point, which sets a line of the 33-unit
        // font roughly astride the middle.
        dc.TextOut(R.left + 50, R.top + (R.bottom - R.top) / 2 + 25, m_strName + "/" + m_strScaleUnit.Str());
    } else {
        oldAlign = dc.SetTextAlign(TA_RIGHT | TA_TOP);
        dc.TextOut(R.right - 50, R.top, m_strName);
    }
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}

void CObjGroup::DrawValueAxis(CDC& dc, int dx, int /*dy*/) const
{
    double t[4];
    GetAxisTicks(t);
    // The axis line stands on the label column's right edge and the ticks end at the plot's left
    // edge; both move by dx to stay in place during scrolling.
    DrawAxisTicks(dc, m_rcLabel.right + dx, m_rcPlot.left + dx, t, m_bInstantaneous);
}

void CObjGroup::DrawSampleAxis(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int /*dy*/) const
{
    // The first channel's value count sets the x axis for the whole group, so the list must not be
    // empty here.
    DrawXAxisTicks(view, dc, record, m_rcPlot, m_lstObjects.GetHead()->GetValueCount(), dx);
}

void CObjGroup::DrawTimeAxis(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy) const
{
    // One tick drawing serves both axes; it labels the ticks as the view's x-axis mode says.
    DrawSampleAxis(view, dc, record, dx, dy);
}

void CObjGroup::DrawCursor(CDC& dc, const CRecordInfo& record, int dx, int dy, int cursor) const
{
    if (m_nKind == kKindTrigger)
        return;
    const bool shared = IsSharedDiagram(record.m_nGroupMode);
    bool first = true;
    for (const CObj* object : m_lstObjects) {
        // A shared diagram draws its line once.
        const int draw = !shared || first ? 1 : 0;
        // Any value other than 1 selects the second cursor. Rows after the first in a shared
        // diagram are still called, with a draw flag of 0.
        if (cursor == 1)
            object->DrawCursor1(dc, record, dx, dy, draw);
        else
            object->DrawCursor2(dc, record, dx, dy, draw);
        first = false;
    }
}

// The incoming draw flag is ignored, as DrawCursor works out a flag for each row.
void CObjGroup::DrawCursor1(CDC& dc, const CRecordInfo& record, int dx, int dy, int /*draw*/) const
{
    DrawCursor(dc, record, dx, dy, 1);
}

void CObjGroup::DrawCursor2(CDC& dc, const CRecordInfo& record, int dx, int dy, int /*draw*/) const
{
    DrawCursor(dc, record, dx, dy, 2);
}
