#include "view/ViewPainter.h"

#include "model/GraphObj.h"
#include "platform/DC.h"
#include "platform/DCSelect.h"
#include "view/ViewSettings.h"

void CViewPainter::Paint(CGraphObj& graph, const CViewSettings& view, CDC& dc, int clientWidth, int dx, int dy)
{
    CComtradeAssay& record = graph.m_record;
    // The document follows the window's width on every repaint.
    record.CalcExtent(clientWidth, view.m_nZoom, true);
    if (record.Groups().IsEmpty())
        return;
    const int w = record.m_nTotalWidth + 40;
    const int h = -record.m_nTotalHeight - 40;
    {
        CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, kBackground});
        CBrushSelect brush(dc, LOGBRUSH{BS_SOLID, kBackground});
        dc.Rectangle({0, 0, w, h});
    }
    graph.DrawGroups(view, dc, dx, dy);
}
