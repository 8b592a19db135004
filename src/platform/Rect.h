#pragma once

#include "platform/Point.h"

// Rectangle in logical units; with y growing upward a row's top has the larger y.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    CRect Shifted(int dx, int dy) const
    {
        CRect r = *this;
        r.OffsetRect(dx, dy);
        return r;
    }
    bool operator==(const CRect&) const = default;
};
