/*
 * Paints the groups of a record and hands mouse presses and releases to that same record,
 * remembering where each last happened.
 */
#include "model/GraphObj.h"

#include "platform/DC.h"
#include "view/ViewSettings.h"

void CGraphObj::DrawGroups(const CViewSettings& view, CDC& dc, int dx, int dy)
{
    const CRecordInfo info = m_record.GetRecordInfo();
    const int mode = m_record.m_nGroupMode;
    for (CObjGroup* group : m_record.Groups()) {
        // Later calls paint over earlier ones, so the order matters: the cursors come last to stay
        // above the group's wave and background.
        group->DrawPlotArea(dc, dx, dy, mode);
        group->DrawWave(view, dc, info, dx, dy, 0, 0, 0, 0, 0.0, 0);
        group->DrawTrigger(dc, info);
        group->Draw(view, dc, info, dx, dy, mode);
        group->DrawBackground(dc, dx, dy, mode);
        group->DrawCursor1(dc, info, dx, dy, 1);
        group->DrawCursor2(dc, info, dx, dy, 1);
    }
}

void CGraphObj::OnButtonDown(int flags, int x, int y, int dx, int dy)
{
    m_ptDown = {x, y};
    m_record.SelectAt(flags, x, y, dx, dy);
}

void CGraphObj::OnButtonUp(int flags, int x, int y, int dx, int dy)
{
    m_ptUp = {x, y};
    m_record.ReleaseAt(flags, x, y, dx, dy);
    // Every release ends with the scroll state at 0, wherever the press began.
    m_nScrollState = 0;
}
