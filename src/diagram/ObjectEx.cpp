#include "diagram/ObjectEx.h"

#include <cstdlib>

CObjectEx::CObjectEx()
{
    m_lfFont.lfHeight = 33;
    m_lfFont.lfWidth = 0;
    m_lfFont.lfFaceName = "굴림";
}

bool CObjectEx::HitPlot(int x, int y) const
{
    return m_rcPlot.left <= x && x <= m_rcPlot.right && m_rcPlot.bottom < y && y < m_rcPlot.top;
}

bool CObjectEx::HitRow(int /*x*/, int y) const
{
    return m_rcLabel.bottom <= y && y <= m_rcLabel.top;
}

int CObjectEx::HitCursor(int x) const
{
    if (std::abs(static_cast<long long>(x) - m_nCursor1X) <= kCursorHitDistance)
        return 1;
    if (std::abs(static_cast<long long>(x) - m_nCursor2X) <= kCursorHitDistance)
        return 2;
    return 0;
}

void CObjectEx::SetLayoutRect(const CRect& rc, bool vertical)
{
    m_rcPlot.left = m_rcHeader.left = m_rcFooter.left = rc.left;
    m_rcPlot.right = m_rcHeader.right = m_rcFooter.right = rc.right;
    if (!vertical)
        return;
    m_rcHeader.top = rc.top;
    m_rcHeader.bottom = rc.top - kHeaderHeight;
    m_rcPlot.top = rc.top - kHeaderHeight;
    m_rcPlot.bottom = rc.bottom + kFooterHeight;
    m_rcFooter.top = rc.bottom + kFooterHeight;
    m_rcFooter.bottom = rc.bottom;
}

void CObjectEx::SetLabelRect(const CRect& rc, bool vertical)
{
    m_rcLabel.left = rc.left;
    m_rcLabel.right = rc.right;
    if (vertical) {
        m_rcLabel.top = rc.top;
        m_rcLabel.bottom = rc.bottom;
    }
}

void CObjectEx::SetMarginRect(const CRect& rc, bool vertical)
{
    m_rcMargin.left = rc.left;
    m_rcMargin.right = rc.right;
    if (vertical) {
        m_rcMargin.top = rc.top;
        m_rcMargin.bottom = rc.bottom;
    }
}

void CObjectEx::OffsetY(int /*dy*/, bool /*objects*/) {}

void CObjectEx::MoveRectsY(int dy)
{
    for (CRect* rc : {&m_rcPlot, &m_rcHeader, &m_rcFooter, &m_rcLabel, &m_rcMargin}) {
        rc->top += dy;
        rc->bottom += dy;
    }
}
