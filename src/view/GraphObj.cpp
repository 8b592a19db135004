/*
 * Passes drawing and mouse input on to the record and its groups. Drawing comes either in one go
 * or split into picture and cursors, so that a moving cursor needs only the second part redrawn. A
 * press, its drags and its release share m_nScrollState, which remembers the auto-scroll timer
 * that was started; the view owns the timers themselves.
 */
#include "view/GraphObj.h"

#include "diagram/ObjectKind.h"
#include "diagram/ViewSettings.h"
#include "diagram/WaveScratch.h"
#include "platform/DC.h"
#include "view/ViewHost.h"

void CGraphObj::DrawGroups(const CViewSettings& view, CDC& dc, CWaveScratch& scratch, int dx, int dy) const
{
    // Fetched once per pass, so that all groups are drawn from the same record data.
    const CRecordInfo info = m_record.GetRecordInfo();
    for (const CObjGroup* group : m_record.Groups()) {
        DrawGroupPicture(*group, view, dc, scratch, info, dx, dy);
        // Each group's cursors are drawn before the next group's picture, whereas DrawPicture
        // followed by DrawCursors puts all cursors after all pictures.
        DrawGroupCursors(*group, dc, info, dx, dy);
    }
}

void CGraphObj::DrawPicture(const CViewSettings& view, CDC& dc, CWaveScratch& scratch, int dx, int dy) const
{
    const CRecordInfo info = m_record.GetRecordInfo();
    for (const CObjGroup* group : m_record.Groups())
        DrawGroupPicture(*group, view, dc, scratch, info, dx, dy);
}

void CGraphObj::DrawCursors(CDC& dc, int dx, int dy) const
{
    const CRecordInfo info = m_record.GetRecordInfo();
    for (const CObjGroup* group : m_record.Groups())
        DrawGroupCursors(*group, dc, info, dx, dy);
}

void CGraphObj::DrawGroupPicture(const CObjGroup& group, const CViewSettings& view, CDC& dc, CWaveScratch& scratch,
                                 const CRecordInfo& info, int dx, int dy) const
{
    const int mode = m_record.m_nGroupMode;
    group.DrawPlotArea(dc, dx, dy, mode);
    group.DrawWave(view, dc, info, dx, dy, 0, 0, 0, 0, 0.0, 0, scratch);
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

void CGraphObj::OnButtonUp(int flags, int x, int y, int dx, int dy, CViewHost& view)
{
    m_ptUp = {x, y};
    m_record.ReleaseAt(flags, x, y, dx, dy);
    view.KillTimer(kTimerScrollUp);
    view.KillTimer(kTimerScrollDown);
    // Has to be reset together with the timers: with an old state left here, the next drag into
    // the same band would take its timer as running and not start it.
    m_nScrollState = kScrollNone;
}

int CGraphObj::OnDrag(int flags, int x, int y, int dx, int dy, CViewHost& view)
{
    // The flags must equal the left button exactly. With Shift held they are 0x0005, and the move
    // changes neither the timers nor the record.
    if (flags != kMouseLeft)
        return m_nScrollState;
    const int right = view.ClientWidth();
    const int top = 0;
    // y falls going down, so a client height of 1000 puts the bottom edge at -1000. The top band
    // is then -150 < y < 0 and the bottom band -1000 < y < -850.
    const int bottom = -view.ClientHeight();
    // Beyond the left or right edge the timers and the state stay as they are; the record still
    // gets the drag below.
    if (x > 0 && x < right) {
        // The top band is tested first and wins where a low window makes the two overlap: at
        // height 200, y = -100 lies in both and scrolls up.
        if (y < top && y > top - kScrollBand) {
            // Only entering the band starts the timer; further moves inside it leave the timer
            // alone.
            if (m_nScrollState != kScrollUp) {
                view.SetTimer(kTimerScrollUp, kScrollTimerMs);
                m_nScrollState = kScrollUp;
            }
        } else if (y > bottom && y < bottom + kScrollBand) {
            if (m_nScrollState != kScrollDown) {
                view.SetTimer(kTimerScrollDown, kScrollTimerMs);
                m_nScrollState = kScrollDown;
            }
        } else {
            view.KillTimer(kTimerScrollUp);
            view.KillTimer(kTimerScrollDown);
            m_nScrollState = kScrollNone;
        }
    }
    m_record.DragAt(kMouseLeft, x, y, dx, dy);
    return m_nScrollState;
}

void CGraphObj::MoveCursor1(int x, int y, int dx, int dy)
{
    // All groups are moved, not just the one under the pointer, because code that reads the
    // cursors from a single row relies on them standing alike.
    for (CObjGroup* group : m_record.Groups())
        group->TrackCursor1(x, y, dx, dy, 1);
}

void CGraphObj::MoveCursor2(int x, int y, int dx, int dy)
{
    for (CObjGroup* group : m_record.Groups())
        group->TrackCursor2(x, y, dx, dy, 1);
}

CObjectEx* CGraphObj::FindSelected() const
{
    return m_record.FindRow([](const CObjectEx& row) { return row.IsSelected(); });
}

CObjectEx* CGraphObj::FindRowAt(int x, int y) const
{
    return m_record.FindRow([x, y](const CObjectEx& row) { return row.HitRow(x, y); });
}
