#pragma once

#include "platform/DC.h"

#include <type_traits>

// Selects a pen, brush or font for one drawing operation and puts the previous one back at the
// end of the scope, so that no early return leaves a selection behind.
template <typename T>
class CDCSelect {
    static_assert(std::is_same_v<T, LOGPEN> || std::is_same_v<T, LOGBRUSH> || std::is_same_v<T, LOGFONT>,
                  "a pen, a brush or a font");

public:
    CDCSelect(CDC& dc, const T& object) : m_pDC(&dc), m_old(Select(dc, object)) {}
    ~CDCSelect() { Select(*m_pDC, m_old); }
    CDCSelect(const CDCSelect&) = delete;
    CDCSelect& operator=(const CDCSelect&) = delete;

    const T& GetPrevious() const { return m_old; }

private:
    static T Select(CDC& dc, const T& object)
    {
        if constexpr (std::is_same_v<T, LOGPEN>)
            return dc.SelectPen(object);
        else if constexpr (std::is_same_v<T, LOGBRUSH>)
            return dc.SelectBrush(object);
        else
            return dc.SelectFont(object);
    }

    CDC* m_pDC;
    T m_old;
};

using CPenSelect = CDCSelect<LOGPEN>;
using CBrushSelect = CDCSelect<LOGBRUSH>;
using CFontSelect = CDCSelect<LOGFONT>;
