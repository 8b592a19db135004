#include "view/ViewController.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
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
    explicit COperation(int& depth) : m_depth(depth) { ++m_depth; }
    ~COperation() { --m_depth; }
    COperation(const COperation&) = delete;
    COperation& operator=(const COperation&) = delete;

private:
    int& m_depth;
};

}  // namespace

CViewController::CViewController(CGraphObj& graph, CViewHost& host) : m_graph(graph), m_host(host) {}

CComtradeAssay& CViewController::Record() const
{
    return m_graph.m_record;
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
    ClampCursors();
}

void CViewController::CalcAxisScales()
{
    CComtradeAssay& record = Record();
    double t[4];
    if (record.m_nGroupMode == 0) {
        for (CAnalogObj* channel : record.AnalogChannels())
            channel->CalcAxisScale(t);
        return;
    }
    record.ForEachGroup(EGroupFilter::Analog, [&t](CObjGroup& group) { group.CalcAxisScale(t); });
}

void CViewController::ClampCursors()
{
    CComtradeAssay& record = Record();
    const int dx = m_host.GetScrollPosition().x;
    record.ForEachGroup(EGroupFilter::All, [&record, dx](CObjGroup& group) { group.ClampCursors(dx, record.m_nGroupMode); });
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
    record.ResetCursors();
    Settle();
    m_host.InvalidatePicture();
}

void CViewController::Relayout(int mode, bool vertical)
{
    const COperation operation(m_nOperationDepth);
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
    Settle();
    m_host.InvalidatePicture();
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
        ClampCursors();
    m_host.InvalidatePicture();
}

void CViewController::SetZoomMode(bool on)
{
    m_bZoomMode = on;
    m_nPointerMode = on ? EPointerMode::Zoom : EPointerMode::Arrow;
}

double CViewController::PointToFraction(int x) const
{
    const int sx = m_host.GetScrollPosition().x;
    const double width = static_cast<double>(m_host.ClientWidth() - CRecordLayout::kPlotMargins) * m_settings.m_nZoom;
    if (width == 0.0)
        return 0.0;
    return (static_cast<double>(sx) + x - CRecordLayout::kLabelWidth) / width;
}

bool CViewController::SaveCursorFractions(double& q1, double& q2) const
{
    for (const CObjGroup* group : Record().Groups()) {
        if (!PassesFilter(group->m_nKind, EGroupFilter::Channels) || group->m_lstObjects.IsEmpty())
            continue;
        const CObj* object = group->m_lstObjects.GetHead();
        const CRect plot = object->GetPlotRect();
        const double w = plot.right - plot.left;
        if (w == 0.0)
            return false;
        q1 = (object->GetCursor1X() - plot.left) / w;
        q2 = (object->GetCursor2X() - plot.left) / w;
        return true;
    }
    return false;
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
    auto place = [q1, q2](CObjectEx& row) {
        const CRect plot = row.GetPlotRect();
        const double w = plot.right - plot.left;
        row.SetCursor1X(static_cast<int>(std::trunc(plot.left + w * q1)));
        row.SetCursor2X(static_cast<int>(std::trunc(plot.left + w * q2)));
    };
    Record().ForEachGroup(EGroupFilter::Channels, [&place](CObjGroup& group) {
        for (CObj* object : group.m_lstObjects) {
            place(*object);
            object->CalcCursorSample(1);
            object->CalcCursorSample(2);
        }
        // A shared diagram draws the group's own cursors; they follow the channels.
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
    Relayout(0, false);
    RestoreCursors(f, q1, q2);
}

void CViewController::ZoomIn(int x)
{
    const double f = PointToFraction(x);
    const int zoom = m_settings.m_nZoom;
    ZoomTo(zoom == 1 ? 2 : zoom < 1025 ? zoom * 2 : zoom, f);
}

void CViewController::ZoomOut(int x)
{
    const double f = PointToFraction(x);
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
    Relayout(0, false);
    if (cursors)
        RestoreCursors(0.0, q1, q2);
}

void CViewController::SetZoomFactor(int zoom)
{
    m_settings.SetZoom(zoom);
    Relayout(0, false);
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
    record.SetShowPrimaryAll(side == EScaleSide::Primary);
    // Cursor 1 first, then cursor 2: a channel's cursor texts hold its last evaluation only.
    for (int cursor : {1, 2})
        record.ForEachObject(EGroupFilter::Analog, [cursor](CObjGroup&, CObj& object) { object.UpdateCursorValues(cursor); });
    Settle();
    m_host.InvalidatePicture();
}

void CViewController::ToggleGroupMode()
{
    CComtradeAssay& record = Record();
    record.m_nGroupMode = record.m_nGroupMode == 1 ? 0 : 1;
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
    CViewPainter::Paint(m_graph, m_settings, dc, scroll.x, scroll.y);
}

void CViewController::PaintPicture(CDC& dc) const
{
    const CPoint scroll = m_host.GetScrollPosition();
    CViewPainter::PaintPicture(m_graph, m_settings, dc, scroll.x, scroll.y);
}

void CViewController::PaintCursors(CDC& dc) const
{
    const CPoint scroll = m_host.GetScrollPosition();
    CViewPainter::PaintCursors(m_graph, dc, scroll.x, scroll.y);
}
