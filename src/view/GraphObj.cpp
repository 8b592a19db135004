#include "view/GraphObj.h"

#include "diagram/ViewSettings.h"
#include "platform/DC.h"

void CGraphObj::DrawGroups(const CViewSettings& view, CDC& dc, int dx, int dy) const
{
    const CRecordInfo info = m_record.GetRecordInfo();
    for (const CObjGroup* group : m_record.Groups()) {
        DrawGroupPicture(*group, view, dc, info, dx, dy);
        DrawGroupCursors(*group, dc, info, dx, dy);
    }
}

void CGraphObj::DrawPicture(const CViewSettings& view, CDC& dc, int dx, int dy) const
{
    const CRecordInfo info = m_record.GetRecordInfo();
    for (const CObjGroup* group : m_record.Groups())
        DrawGroupPicture(*group, view, dc, info, dx, dy);
}

void CGraphObj::DrawCursors(CDC& dc, int dx, int dy) const
{
    const CRecordInfo info = m_record.GetRecordInfo();
    for (const CObjGroup* group : m_record.Groups())
        DrawGroupCursors(*group, dc, info, dx, dy);
}

void CGraphObj::DrawGroupPicture(const CObjGroup& group, const CViewSettings& view, CDC& dc, const CRecordInfo& info,
                                 int dx, int dy) const
{
    const int mode = m_record.m_nGroupMode;
    group.DrawPlotArea(dc, dx, dy, mode);
    group.DrawWave(view, dc, info, dx, dy, 0, 0, 0, 0, 0.0, 0);
    group.DrawTrigger(dc, info);
    group.Draw(view, dc, info, dx, dy, mode);
    group.DrawBackground(dc, dx, dy, mode);
}

void CGraphObj::DrawGroupCursors(const CObjGroup& group, CDC& dc, const CRecordInfo& info, int dx, int dy)
{
    group.DrawCursor1(dc, info, dx, dy, 1);
    group.DrawCursor2(dc, info, dx, dy, 1);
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
    m_nScrollState = 0;
}
