/*
 * Fills the area behind the rows and hands the drawing on to the graph. The picture entries rest
 * on PaintBackground's answer: without groups it draws nothing and returns false, so the graph is
 * not asked either.
 */
#include "view/ViewPainter.h"

#include "diagram/ViewSettings.h"
#include "platform/DC.h"
#include "platform/DCSelect.h"
#include "view/GraphObj.h"

bool CViewPainter::PaintBackground(const CGraphObj& graph, CDC& dc)
{
    const CComtradeAssay& record = graph.m_record;
    if (record.Groups().IsEmpty())
        return false;
    const int w = record.m_nTotalWidth + 40;
    // Logical y grows upwards, so the sheet extends to negative y: a total of 800 by 600 gives the
    // corner (840, -640).
    const int h = -record.m_nTotalHeight - 40;
    // The pen has the fill's colour, so the rectangle shows no outline.
    CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, kBackground});
    CBrushSelect brush(dc, LOGBRUSH{BS_SOLID, kBackground});
    dc.Rectangle({0, 0, w, h});
    return true;
}

void CViewPainter::Paint(const CGraphObj& graph, const CViewSettings& view, CDC& dc, CWaveScratch& scratch, int dx, int dy)
{
    if (PaintBackground(graph, dc))
        graph.DrawGroups(view, dc, scratch, dx, dy);
}

void CViewPainter::PaintPicture(const CGraphObj& graph, const CViewSettings& view, CDC& dc, CWaveScratch& scratch,
                                int dx, int dy)
{
    if (PaintBackground(graph, dc))
        graph.DrawPicture(view, dc, scratch, dx, dy);
}

void CViewPainter::PaintCursors(const CGraphObj& graph, CDC& dc, int dx, int dy)
{
    if (!graph.m_record.Groups().IsEmpty())
        graph.DrawCursors(dc, dx, dy);
}
