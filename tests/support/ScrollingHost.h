#pragma once

#include "view/ViewHost.h"

#include <algorithm>
#include <vector>

// A window without a screen: a client area in logical units, a scroll position kept inside the document
// as a scroll bar keeps it, and the cursors whose panes it was asked to refresh.
class CScrollingHost : public CViewHost {
public:
    explicit CScrollingHost(int width = 4233, int height = 3000) : m_nWidth(width), m_nHeight(height) {}
    int ClientWidth() const override { return m_nWidth; }
    int ClientHeight() const override { return m_nHeight; }
    CPoint GetScrollPosition() const override { return m_ptScroll; }
    void SetScrollSizes(int width, int height) override
    {
        m_nDocWidth = width;
        m_nDocHeight = height;
        ScrollTo(m_ptScroll.x, m_ptScroll.y);
    }
    void ScrollToX(int x) override { m_ptScroll.x = std::clamp(x, 0, std::max(0, m_nDocWidth - m_nWidth)); }
    void ScrollTo(int x, int y) override
    {
        ScrollToX(x);
        m_ptScroll.y = std::clamp(y, -std::max(0, m_nDocHeight - m_nHeight), 0);
    }
    void SetTimer(int /*id*/, int /*ms*/) override {}
    void KillTimer(int /*id*/) override {}
    void RefreshPanesForCursor(int cursor) override { m_lstRefreshed.push_back(cursor); }
    void RefreshValueColumns(int /*cursor*/) override {}
    void InvalidatePicture() override {}
    void InvalidateOverlay() override {}

    int m_nWidth;
    int m_nHeight;
    int m_nDocWidth = 0;
    int m_nDocHeight = 0;
    CPoint m_ptScroll;
    std::vector<int> m_lstRefreshed;
};
