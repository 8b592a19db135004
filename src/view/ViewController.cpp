#include "view/ViewController.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "platform/DC.h"
#include "platform/DCSelect.h"
#include "platform/RecordingDC.h"
#include "record/CursorAnalysis.h"
#include "view/GraphObj.h"
#include "view/RecordLayout.h"
#include "view/ViewHost.h"
#include "view/ViewPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Holds back the scroll handling while an operation moves the scroll position through values that no
// repaint sees; the operation settles the layout once at its end.
class COperation {
public:
    // A counter rather than a flag, because operations nest: ZoomTo holds it at 1, Relayout inside
    // it at 2, and scroll handling stays held back until ZoomTo returns.
    explicit COperation(int& depth) : m_depth(depth) { ++m_depth; }
    ~COperation() { --m_depth; }
    COperation(const COperation&) = delete;
    COperation& operator=(const COperation&) = delete;

private:
    int& m_depth;
};

// Within the label column's edge and the margin strip's edge a cursor line may stand; the plot seen
// runs from the one edge to the other.
constexpr int kCursorLeftGap = 7;
constexpr int kCursorRightGap = 3;

// The sample a row takes under x: trunc((x - plot left) / plot width * samples).
int SampleAt(const CObj& row, int x)
{
    const CRect plot = row.GetPlotRect();
    const double width = plot.right - plot.left;
    return static_cast<int>(std::trunc((x - plot.left) / width * row.GetValueCount()));
}

// The first x at which the row takes sample or a later one: where the sample's span starts.
int StartOfSample(const CObj& row, int sample)
{
    const CRect plot = row.GetPlotRect();
    const double width = plot.right - plot.left;
    int x = static_cast<int>(std::ceil(plot.left + width * sample / row.GetValueCount()));
    while (SampleAt(row, x) < sample)
        ++x;
    while (SampleAt(row, x - 1) >= sample)
        --x;
    return x;
}

struct SCursorPlace {
    int x = 0;
    int sample = 0;
};

// Where a cursor on sample stands in row for a horizontal scroll of dx: at x while x lies on the
// sample, else where the sample starts, inside the lines' limits. A sample no part of which is seen
// gives way: the cursor goes to the nearer edge of the plot seen and takes the sample there.
SCursorPlace PlaceOnSample(const CObj& row, int x, int sample, int dx)
{
    const int seenFrom = row.GetLabelRect().right + dx;
    const int seenTo = row.GetMarginRect().left + dx;
    const int lo = seenFrom + kCursorLeftGap;
    const int hi = seenTo - kCursorRightGap;
    const int from = StartOfSample(row, sample);
    const int to = std::max(StartOfSample(row, sample + 1), from + 1);
    if (to <= seenFrom || from >= seenTo) {
        const int edge = from < lo ? lo : hi;
        return {edge, std::clamp(SampleAt(row, edge), 0, row.GetValueCount() - 1)};
    }
    const int at = SampleAt(row, x) == sample ? x : from;
    return {std::clamp(at, lo, hi), sample};
}

int CursorX(const CObjectEx& row, int cursor)
{
    return cursor == 1 ? row.GetCursor1X() : row.GetCursor2X();
}

void SetCursorX(CObjectEx& row, int cursor, int x)
{
    if (cursor == 1)
        row.SetCursor1X(x);
    else
        row.SetCursor2X(x);
}

}  // namespace

CViewController::CViewController(CGraphObj& graph, CViewHost& host) : m_graph(graph), m_host(host) {}

CComtradeAssay& CViewController::Record() const
{
    return m_graph.m_record;
}

void CViewController::AnalyseCursor(int cursor)
{
    Record().ForEachObject(EGroupFilter::Digital, [cursor](CObjGroup&, CObj& object) { object.UpdateCursorValues(cursor); });
    if (!m_host.AnalyseCursorLater(cursor))
        CCursorAnalysis::Evaluate(Record(), cursor);
}

template <class Fn>
void CViewController::WithCursorAnalysisStopped(Fn&& fn)
{
    const bool stopped[2] = {m_host.StopCursorAnalysis(1), m_host.StopCursorAnalysis(2)};
    fn();
    for (const int cursor : {1, 2})
        if (stopped[cursor - 1])
            AnalyseCursor(cursor);
}

bool CViewController::HasGroups() const
{
    return !Record().Groups().IsEmpty();
}

void CViewController::Settle()
{
    if (!m_bInitialUpdateDone || !HasGroups())
        return;
    // The document follows the window's width, as every repaint expects.
    CRecordLayout(Record()).CalcExtent(m_host.ClientWidth(), m_settings.m_nZoom, true);
    CalcAxisScales();
    PlaceCursors();
}

void CViewController::CalcAxisScales()
{
    CComtradeAssay& record = Record();
    double t[4];
    // Separate diagrams get a scale per channel, shared ones a scale per group. The array t is
    // only scratch space for the calls; its values are not used here.
    if (record.m_nGroupMode == 0) {
        for (CAnalogObj* channel : record.AnalogChannels())
            channel->CalcAxisScale(t);
        return;
    }
    record.ForEachGroup(EGroupFilter::Analog, [&t](CObjGroup& group) { group.CalcAxisScale(t); });
}

bool CViewController::CanPlaceCursors(const CObj*& row) const
{
    row = Record().FirstChannelRow();
    if (row == nullptr || row->GetValueCount() <= 0 || row->GetPlotRect().right <= row->GetPlotRect().left)
        return false;
    // A window too narrow to show any plot (a frame shrunk behind another) moves no cursor.
    return row->GetMarginRect().left - kCursorRightGap > row->GetLabelRect().right + kCursorLeftGap;
}

void CViewController::PlaceCursors()
{
    const CObj* row = nullptr;
    if (!CanPlaceCursors(row))
        return;
    const int dx = m_host.GetScrollPosition().x;
    for (const int cursor : {1, 2}) {
        const SCursorPlace place = PlaceOnSample(*row, CursorX(*row, cursor), row->GetCursorSample(cursor), dx);
        const bool moved = place.sample != row->GetCursorSample(cursor);
        if (moved)
            m_host.StopCursorAnalysis(cursor);
        SetCursorPlace(cursor, place.x, place.sample, moved);
        if (moved) {
            AnalyseCursor(cursor);
            m_host.RefreshPanesForCursor(cursor);
        }
    }
}

void CViewController::SetCursorPlace(int cursor, int x, int sample, bool setSample)
{
    Record().ForEachGroup(EGroupFilter::Channels, [cursor, x, sample, setSample](CObjGroup& group) {
        for (CObj* object : group.m_lstObjects) {
            SetCursorX(*object, cursor, x);
            if (setSample)
                object->SetCursorSample(cursor, sample);
        }
        // A shared diagram draws the group's own cursors; they follow the channels.
        SetCursorX(group, cursor, x);
    });
}

void CViewController::OnInitialUpdate()
{
    const COperation operation(m_nOperationDepth);
    m_bInitialUpdateDone = true;
    CComtradeAssay& record = Record();
    CRecordLayout layout(record);
    const int client = m_host.ClientWidth();
    layout.CalcDefaultExtent(client, 0);
    m_host.SetScrollSizes(record.m_nTotalWidth, record.m_nTotalHeight);
    layout.PlaceObjects(client, record.m_nTotalWidth, record.m_nTotalHeight, true);
    WithCursorAnalysisStopped([&record] { record.ResetCursors(); });
    Settle();
    m_host.InvalidatePicture();
}

void CViewController::Relayout(int mode, bool vertical)
{
    const COperation operation(m_nOperationDepth);
    Layout(mode, vertical);
    Settle();
    m_host.InvalidatePicture();
}

void CViewController::Layout(int mode, bool vertical)
{
    CComtradeAssay& record = Record();
    CRecordLayout layout(record);
    const int client = m_host.ClientWidth();
    if (mode != 0) {
        layout.CalcDefaultExtent(client, mode);
        layout.ResetLayout(client, mode);
    } else {
        layout.CalcExtent(client, m_settings.m_nZoom, vertical);
        layout.PlaceObjects(client, record.m_nTotalWidth, record.m_nTotalHeight, vertical);
    }
    m_host.SetScrollSizes(record.m_nTotalWidth, record.m_nTotalHeight);
}

void CViewController::OnResize()
{
    // Until the initial update the rows have no layout to follow the window.
    if (!m_bInitialUpdateDone || !HasGroups())
        return;
    const COperation operation(m_nOperationDepth);
    CComtradeAssay& record = Record();
    CRecordLayout layout(record);
    const int client = m_host.ClientWidth();
    if (layout.CalcExtent(client, m_settings.m_nZoom, true)) {
        // Only the horizontal edges follow the window here; the rows are not stacked again as in
        // Relayout.
        layout.ResizeWidth(client, record.m_nTotalWidth, record.m_nTotalHeight);
        m_host.SetScrollSizes(record.m_nTotalWidth, record.m_nTotalHeight);
    }
    Settle();
    m_host.InvalidatePicture();
}

void CViewController::OnScroll()
{
    if (m_nOperationDepth > 0)
        return;
    if (m_bInitialUpdateDone && HasGroups())
        PlaceCursors();
    m_host.InvalidatePicture();
}

void CViewController::SetZoomMode(bool on)
{
    m_bZoomMode = on;
    m_nPointerMode = on ? EPointerMode::Zoom : EPointerMode::Arrow;
}

// The share of the full plotting width at window x. With a client width of 1530, zoom 2 and scroll
// 600, x 900 gives (600 + 900 - 500) / 2000 = 0.5. A point in the label column at scroll 0 gives a
// negative share.
double CViewController::PointToFraction(int x) const
{
    const int sx = m_host.GetScrollPosition().x;
    const double width = static_cast<double>(m_host.ClientWidth() - CRecordLayout::kPlotMargins) * m_settings.m_nZoom;
    if (width == 0.0)
        return 0.0;
    return (static_cast<double>(sx) + x - CRecordLayout::kLabelWidth) / width;
}

// Takes the first channel row to stand for the others, as the layout gives rows the same plot
// edges: a plot from 500 to 1500 and a cursor at 750 give 0.25. On false q1 and q2 are left as
// they were.
bool CViewController::SaveCursorFractions(double& q1, double& q2) const
{
    const CObj* object = Record().FirstChannelRow();
    if (object == nullptr)
        return false;
    const CRect plot = object->GetPlotRect();
    const double w = plot.right - plot.left;
    if (w == 0.0)
        return false;
    q1 = (object->GetCursor1X() - plot.left) / w;
    q2 = (object->GetCursor2X() - plot.left) / w;
    return true;
}

void CViewController::RestoreCursors(double f, double q1, double q2)
{
    const COperation operation(m_nOperationDepth);
    const int client = m_host.ClientWidth();
    const int visible = client - CRecordLayout::kPlotMargins;
    const std::int64_t width = static_cast<std::int64_t>(m_settings.m_nZoom) * visible;
    if (client < width + CRecordLayout::kPlotMargins) {
        // The clicked point comes to the middle of the visible plotting area.
        const std::int64_t x = static_cast<std::int64_t>(std::trunc(static_cast<double>(width) * f)) - visible / 2;
        m_host.ScrollToX(static_cast<int>(std::clamp<std::int64_t>(x, INT32_MIN / 2, INT32_MAX / 2)));
    }
    // The lines keep their share of the plot where that share still lies on their samples; the
    // samples stay as they were, and the settling puts a line that left its sample back on it.
    auto place = [q1, q2](CObjectEx& row) {
        const CRect plot = row.GetPlotRect();
        const double w = plot.right - plot.left;
        row.SetCursor1X(static_cast<int>(std::trunc(plot.left + w * q1)));
        row.SetCursor2X(static_cast<int>(std::trunc(plot.left + w * q2)));
    };
    Record().ForEachGroup(EGroupFilter::Channels, [&place](CObjGroup& group) {
        for (CObj* object : group.m_lstObjects)
            place(*object);
        place(group);
    });
    Settle();
    m_host.InvalidatePicture();
}

void CViewController::ZoomTo(int zoom, double f)
{
    const COperation operation(m_nOperationDepth);
    m_settings.SetZoom(zoom);
    double q1 = 0.0;
    double q2 = 0.0;
    SaveCursorFractions(q1, q2);
    // No settling between the new layout and the scroll to f: the cursors are placed once, for both.
    Layout(0, false);
    RestoreCursors(f, q1, q2);
}

void CViewController::ZoomIn(int x)
{
    // Taken before the zoom changes, as PointToFraction works with the current factor.
    const double f = PointToFraction(x);
    const int zoom = m_settings.m_nZoom;
    // 1024 still doubles, to 2048. Beyond that the factor stays, but the call still centres the
    // clicked point.
    ZoomTo(zoom == 1 ? 2 : zoom < 1025 ? zoom * 2 : zoom, f);
}

void CViewController::ZoomOut(int x)
{
    const double f = PointToFraction(x);
    // Halves in whole numbers, so 3 goes to 1; at 1 a click does nothing.
    if (m_settings.m_nZoom > 1)
        ZoomTo(m_settings.m_nZoom / 2, f);
}

void CViewController::Optimize()
{
    const COperation operation(m_nOperationDepth);
    // The cursors stay at their share of the plot, as after a zoom click; left at their old x they
    // would stand beyond the narrowed plot.
    double q1 = 0.0;
    double q2 = 0.0;
    const bool cursors = SaveCursorFractions(q1, q2);
    m_settings.SetZoom(1);
    Layout(0, false);
    if (cursors)
        RestoreCursors(0.0, q1, q2);
    else
        Settle();
    m_host.InvalidatePicture();
}

void CViewController::SetZoomFactor(int zoom)
{
    const COperation operation(m_nOperationDepth);
    m_settings.SetZoom(zoom);
    Layout(0, false);
    // The lines stay where they stood in the window and take the samples now under them.
    const CObj* row = nullptr;
    if (CanPlaceCursors(row)) {
        for (const int cursor : {1, 2}) {
            m_host.StopCursorAnalysis(cursor);
            const int x = CursorX(*row, cursor);
            SetCursorPlace(cursor, x, std::clamp(SampleAt(*row, x), 0, row->GetValueCount() - 1), true);
            AnalyseCursor(cursor);
            m_host.RefreshPanesForCursor(cursor);
        }
    }
    Settle();
    m_host.InvalidatePicture();
}

void CViewController::SetValueMode(EValueMode mode)
{
    Record().SetInstantaneousAll(mode == EValueMode::Instantaneous);
    m_settings.m_nValueMode = mode;
    Settle();
    m_host.InvalidatePicture();
}

void CViewController::SetXAxisMode(EXAxisMode mode)
{
    m_settings.m_nXAxisMode = mode;
    m_host.InvalidatePicture();
}

void CViewController::SetScaleSide(EScaleSide side)
{
    m_settings.m_nScaleSide = side;
    CComtradeAssay& record = Record();
    for (const int cursor : {1, 2})
        m_host.StopCursorAnalysis(cursor);
    record.SetShowPrimaryAll(side == EScaleSide::Primary);
    // Every pane shows the side now shown, not only the value columns.
    for (const int cursor : {1, 2}) {
        AnalyseCursor(cursor);
        m_host.RefreshPanesForCursor(cursor);
    }
    Settle();
    m_host.InvalidatePicture();
}

void CViewController::ToggleGroupMode()
{
    CComtradeAssay& record = Record();
    record.m_nGroupMode = record.m_nGroupMode == 1 ? 0 : 1;
    // Mode 2 sums default heights and keeps the width. The rows are stacked in list order again,
    // so positions made by dragging are given up.
    Relayout(2, true);
}

void CViewController::SetEverySample(bool on)
{
    m_settings.m_bEverySample = on;
    m_host.InvalidatePicture();
}

void CViewController::OnDocumentChanged()
{
    Settle();
    m_host.InvalidatePicture();
}

void CViewController::Paint(CDC& dc) const
{
    const CPoint scroll = m_host.GetScrollPosition();
    CViewPainter::Paint(m_graph, m_settings, dc, m_scratch, scroll.x, scroll.y);
}

void CViewController::PaintPicture(CDC& dc) const
{
    const CPoint scroll = m_host.GetScrollPosition();
    CViewPainter::PaintPicture(m_graph, m_settings, dc, m_scratch, scroll.x, scroll.y);
}

std::vector<CComtradeAssay::RmsRequest> CViewController::TakeRmsRequests()
{
    return Record().RmsRequestsOf(m_scratch.TakeRmsRequests());
}

void CViewController::PrepareToPaint(const CDC& dc)
{
    CComtradeAssay& record = Record();
    record.PrepareDrawing();
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    const bool rms = std::any_of(channels.begin(), channels.end(), [](const CAnalogObj* ch) { return !ch->IsInstantaneous(); });
    if (!rms || !record.IsMaxRmsReady())
        return;
    CRecordingDC probe;
    probe.SetLogicalDpi(dc.GetLogicalDpiX(), dc.GetLogicalDpiY());
    probe.SetViewportOrg(dc.GetViewportOrg().x, dc.GetViewportOrg().y);
    probe.SetClipBox(dc.GetClipBox());
    probe.SetPrinting(dc.IsPrinting());
    PaintPicture(probe);
    MarkDrawnRmsBlocks();
    record.FillRmsRequests(TakeRmsRequests(), nullptr);
}

void CViewController::MarkDrawnRmsBlocks()
{
    CComtradeAssay& record = Record();
    record.MarkRmsBlocksDrawn(record.RmsRequestsOf(m_scratch.TakeDrawnRmsBlocks()));
}

void CViewController::PaintCursors(CDC& dc) const
{
    const CPoint scroll = m_host.GetScrollPosition();
    CViewPainter::PaintCursors(m_graph, dc, scroll.x, scroll.y);
    PaintDragLines(dc);
}

std::vector<int> CViewController::GetShownDragLines() const
{
    // One line at most: the target line, once the press has shown it, while it lies in the window.
    if (m_arrDragLine.size() < 4 || !m_bDragLineStarted)
        return {};
    const int windowY = m_arrDragLine[2].y - m_host.GetScrollPosition().y;
    if (windowY < -m_host.ClientHeight() || windowY > 0)
        return {};
    return {m_arrDragLine[2].y};
}

void CViewController::PaintDragLines(CDC& dc) const
{
    const std::vector<int> lines = GetShownDragLines();
    if (lines.empty())
        return;
    const CPoint scroll = m_host.GetScrollPosition();
    const int saved = dc.SaveDC();
    dc.SetROP2(R2_NOTXORPEN);
    CPenSelect pen(dc, LOGPEN{PS_SOLID, 5, m_crDragLine});
    // The line spans the window at its document y, wherever the window is scrolled to.
    for (const int y : lines) {
        dc.MoveTo(scroll.x, y);
        dc.LineTo(scroll.x + m_host.ClientWidth(), y);
    }
    dc.RestoreDC(saved);
}

// Flags in list order, each group ahead of its members, so that the states before and after a
// press compare entry by entry.
std::vector<bool> CViewController::Selection() const
{
    std::vector<bool> selected;
    for (const CObjGroup* group : Record().Groups()) {
        selected.push_back(group->IsSelected());
        for (const CObj* object : group->m_lstObjects)
            selected.push_back(object->IsSelected());
    }
    return selected;
}

void CViewController::OnLeftButtonDown(int flags, int x, int y)
{
    m_nDownFlags = flags;
    if (m_bZoomMode) {
        if (HasGroups())
            ZoomIn(x);
        return;
    }
    const CPoint scroll = m_host.GetScrollPosition();
    const std::vector<bool> before = Selection();
    m_graph.OnButtonDown(flags, x, y, scroll.x, scroll.y);
    // The selection colours the label column and the margin strip.
    if (Selection() != before)
        m_host.InvalidatePicture();
    // Has to follow OnButtonDown, since it looks at the row that is selected now.
    m_nDragState = HitTestForDrag(x, y);
    if (m_nDragState == EDragState::Row)
        m_host.SetTimer(CGraphObj::kTimerDragLine, 1);
}

void CViewController::OnRightButtonDown(int x)
{
    if (m_bZoomMode && HasGroups())
        ZoomOut(x);
}

// Decides what a drag from this point would move and stores it in m_nDragState. With a selected
// row the pointer's y does not matter: x on one of its cursors picks the cursor, any other x the
// row. HitCursor's 1 and 2 are cast straight to EDragState, so Cursor1 and Cursor2 must keep those
// values.
EDragState CViewController::HitTestForDrag(int x, int y)
{
    m_nDragState = EDragState::None;
    const CPoint scroll = m_host.GetScrollPosition();
    if (const CObjectEx* selected = m_graph.FindSelected()) {
        const int r = selected->HitCursor(x + scroll.x);
        if (r == 1 || r == 2) {
            m_nDragState = static_cast<EDragState>(r);
            return m_nDragState;
        }
        m_nDragState = EDragState::Row;
        // Hovering and presses with a key held add no line, as m_nDownFlags is then 0 or has
        // further bits.
        if (m_nDownFlags == CGraphObj::kMouseLeft) {
            const CRect plot = selected->GetPlotRect();
            const CRect margin = selected->GetMarginRect();
            // y grows upward, so a pointer above the middle takes the top edge. A plot from -300
            // to -600 at scroll -100 has its middle at -350: y -320 gives the top, y -400 the
            // bottom.
            const int middle = plot.bottom + (plot.top - plot.bottom) / 2 - scroll.y;
            const int lineY = middle < y ? margin.top : margin.bottom;
            const int right = m_host.ClientWidth();
            // Two lines of two points each: entries 0 and 1 keep the start, 2 and 3 follow the
            // pointer. DropRow reads both.
            m_arrDragLine.insert(m_arrDragLine.end(), {{0, lineY}, {right, lineY}, {0, lineY}, {right, lineY}});
        }
        return m_nDragState;
    }
    if (const CObjectEx* row = m_graph.FindRowAt(x + scroll.x, y + scroll.y)) {
        const int r = row->HitCursor(x + scroll.x);
        m_nDragState = r == 1 || r == 2 ? static_cast<EDragState>(r) : EDragState::None;
    }
    return m_nDragState;
}

void CViewController::OnMouseMove(int flags, int x, int y)
{
    if (m_bZoomMode)
        return;
    const CPoint scroll = m_host.GetScrollPosition();
    // Called before the flags are checked, so that auto-scroll can also stop when the left button
    // is no longer held alone.
    const int scrolling = m_graph.OnDrag(flags, x, y, scroll.x, scroll.y, m_host);
    if (flags != CGraphObj::kMouseLeft) {
        const EDragState r = HitTestForDrag(x, y);
        const bool overCursor = r == EDragState::Cursor1 || r == EDragState::Cursor2;
        if (overCursor && m_nPointerMode == EPointerMode::Arrow)
            m_nPointerMode = EPointerMode::CursorLine;
        else if (!overCursor && m_nPointerMode == EPointerMode::CursorLine)
            m_nPointerMode = EPointerMode::Arrow;
        return;
    }
    switch (m_nDragState) {
    case EDragState::Row:
        // While the window scrolls by itself the timer redraws the line, so only the pointer
        // position is kept for it.
        if (scrolling != CGraphObj::kScrollNone)
            m_ptDragLast = {x, y};
        else
            DrawDragLine(x, y, true);
        break;
    case EDragState::Cursor1:
        MoveCursor(1, x, y);
        break;
    case EDragState::Cursor2:
        MoveCursor(2, x, y);
        break;
    case EDragState::None:
        break;
    }
}

void CViewController::MoveCursor(int cursor, int x, int y)
{
    const CPoint scroll = m_host.GetScrollPosition();
    m_host.StopCursorAnalysis(cursor);
    if (cursor == 1)
        m_graph.MoveCursor1(x, y, scroll.x, scroll.y);
    else
        m_graph.MoveCursor2(x, y, scroll.x, scroll.y);
    AnalyseCursor(cursor);
    m_nLastCursor = cursor;
    m_host.RefreshPanesForCursor(cursor);
    m_host.InvalidateOverlay();
}

void CViewController::UpdateDragLine(int x, int y)
{
    if (m_arrDragLine.size() < 4)
        return;
    const CPoint scroll = m_host.GetScrollPosition();
    const CObjectEx* row = m_graph.FindRowAt(x + scroll.x, y + scroll.y);
    // Off the rows the line stays where it was.
    if (row == nullptr)
        return;
    const CRect plot = row->GetPlotRect();
    const CRect margin = row->GetMarginRect();
    const int lineY = plot.bottom + (plot.top - plot.bottom) / 2 - scroll.y >= y ? margin.bottom : margin.top;
    m_arrDragLine[2] = {0, lineY};
    m_arrDragLine[3] = {m_host.ClientWidth(), lineY};
}

void CViewController::DrawDragLine(int x, int y, bool update)
{
    // Only a row move has a line; a press with a key held starts none.
    if (m_arrDragLine.size() < 4)
        return;
    if (update)
        UpdateDragLine(x, y);
    else
        m_bDragLineStarted = true;
    // The overlay draws the line from where it is now over a picture without it, so that no line drawn
    // before, at a place a scroll has moved, stays on the screen.
    m_bDragLineShown = !GetShownDragLines().empty();
    m_host.InvalidateOverlay();
}

void CViewController::OnTimer(int id)
{
    const CPoint scroll = m_host.GetScrollPosition();
    switch (id) {
    case CGraphObj::kTimerScrollDown:
    case CGraphObj::kTimerScrollUp:
        if (m_nDragState != EDragState::Row)
            return;
        // y is negative below the top, so scrolling down subtracts. The pointer has not moved but
        // the row under it may have changed, hence the redraw from m_ptDragLast.
        m_host.ScrollTo(scroll.x, scroll.y + (id == CGraphObj::kTimerScrollDown ? -100 : 100));
        DrawDragLine(m_ptDragLast.x, m_ptDragLast.y, true);
        return;
    case CGraphObj::kTimerDragLine:
        // Runs once after a press on a row to show the first line, then kills its own timer.
        if (m_nDownFlags == CGraphObj::kMouseLeft)
            DrawDragLine(0, 0, false);
        m_graph.m_nScrollState = CGraphObj::kScrollNone;
        m_host.KillTimer(CGraphObj::kTimerDragLine);
        return;
    default:
        return;
    }
}

void CViewController::OnLeftButtonUp(int flags, int x, int y)
{
    m_nDownFlags = 0;
    const CPoint scroll = m_host.GetScrollPosition();
    m_graph.OnButtonUp(flags, x, y, scroll.x, scroll.y, m_host);
    if (!m_bZoomMode && m_nDragState == EDragState::Row) {
        if (m_arrDragLine.size() >= 4)
            DropRow(x, y);
        m_arrDragLine.clear();
        m_bDragLineStarted = false;
        m_host.KillTimer(CGraphObj::kTimerDragLine);
        Settle();
        m_host.InvalidatePicture();
    }
    m_nDragState = EDragState::None;
    m_bDragLineShown = true;
}

// Sets the selected row against the target line and shifts the rows between start and target by
// its label height. Going up its top meets the line, going down its bottom: a row from -600 to
// -900 with target 0 moves by 600, one from 0 to -300 with target -900 by -600.
void CViewController::DropRow(int /*x*/, int /*y*/)
{
    CObjectEx* selected = m_graph.FindSelected();
    if (selected == nullptr || m_arrDragLine.size() < 4)
        return;
    const CRect label = selected->GetLabelRect();
    const int height = selected->GetLabelHeight();
    const int start = m_arrDragLine[0].y;
    const int target = m_arrDragLine[2].y;
    // The line lies on the row's own edge, so the row is already in place.
    if (target == label.top || target == label.bottom)
        return;
    const bool up = label.top < target;
    selected->OffsetY(up ? target - label.top : target - label.bottom, true);
    auto move = [&](CObjectEx& row) {
        if (&row == selected)
            return;
        const CRect r = row.GetLabelRect();
        if (up && r.bottom < target && r.top > start)
            row.OffsetY(height, true);
        else if (!up && r.top > target && r.bottom < start)
            row.OffsetY(-height, true);
    };
    Record().ForEachRow(move);
}

int CViewController::SamplesPerCycle() const
{
    const CComtradeAssay& record = Record();
    const CRateSegments& runs = record.RateSegments();
    const CObj* row = record.FirstChannelRow();
    // The rate of the run that holds the cursor, where the rate changes within the record.
    if (runs.HasChanges() && row != nullptr && record.m_nLineFreq > 0) {
        const double rate = runs[runs.IndexAt(row->GetCursorSample(m_nLastCursor))].rate;
        const int cycle = static_cast<int>(std::trunc(rate / record.m_nLineFreq));
        if (cycle >= 1)
            return cycle;
    }
    return record.m_nSamplesPerCycle > 0 ? record.m_nSamplesPerCycle : 1;
}

void CViewController::MoveCursorBySamples(int samples)
{
    const CObj* row = nullptr;
    if (samples == 0 || !CanPlaceCursors(row))
        return;
    const int cursor = m_nLastCursor;
    MoveCursorToSample(cursor, std::clamp(row->GetCursorSample(cursor) + samples, 0, row->GetValueCount() - 1));
}

void CViewController::MoveCursorToSample(int cursor, int position)
{
    const CObj* row = nullptr;
    if (!CanPlaceCursors(row))
        return;
    const int sample = std::clamp(position, 0, row->GetValueCount() - 1);
    const int target = StartOfSample(*row, sample);
    const int left = m_host.GetScrollPosition().x;
    // The plot's visible part, where a cursor may stand: right of the labels, left of the margin, both
    // fixed in the window.
    const int seenFrom = left + row->GetLabelRect().right + kCursorLeftGap;
    const int seenTo = left + row->GetMarginRect().left - kCursorRightGap;
    const COperation operation(m_nOperationDepth);
    if (target < seenFrom || target > seenTo) {
        m_host.ScrollToX(target - m_host.ClientWidth() / 2);
        m_host.InvalidatePicture();
    }
    m_host.StopCursorAnalysis(cursor);
    SetCursorPlace(cursor, target, sample, true);
    // The other cursor may have left the plot seen; this one stands on its sample, inside the limits.
    PlaceCursors();
    AnalyseCursor(cursor);  // the percentages come with the values
    m_nLastCursor = cursor;
    m_host.RefreshPanesForCursor(cursor);
    m_host.InvalidateOverlay();
}

bool CViewController::CanEditSelectedRow() const
{
    // A pointer in CursorLine mode stands on a cursor, where a press would drag that cursor and
    // not the row.
    return m_graph.FindSelected() != nullptr && !m_bZoomMode && m_nPointerMode != EPointerMode::CursorLine;
}
