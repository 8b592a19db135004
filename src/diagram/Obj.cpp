#include "diagram/Obj.h"

#include "diagram/ObjectKind.h"
#include "platform/NumberText.h"
#include "platform/Random.h"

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
    const int low1 = random.Next(127);
    const int low2 = random.Next(127);
    const int high = 255 - random.Next(127);
    switch (n % 3) {
    case 1: m_crWave = RGB(high, low1, low2); break;
    case 2: m_crWave = RGB(low1, high, low2); break;
    default: m_crWave = RGB(low1, low2, high); break;
    }
}

void CObj::SetRandomColour(CRandom& random)
{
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

void CObj::CalcCursorSample(int cursor)
{
    const int c = cursor == 1 ? m_nCursor1X : m_nCursor2X;
    const int width = m_rcPlot.right - m_rcPlot.left;
    // A row without width has no sample under any cursor but the first.
    const int s = width == 0 ? 0
                             : TruncToInt(static_cast<double>(c - m_rcPlot.left) / width * GetValueCount());
    SetCursorSample(cursor, s);
}
