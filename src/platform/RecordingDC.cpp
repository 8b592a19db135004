/*
 * Records drawing calls instead of painting them. The state setters hand back the value they
 * replace, so a caller can put it back later. Each primitive is made by Add, which stores a copy
 * of the current state with it, so later state changes leave recorded primitives as they were.
 * SaveDC and RestoreDC keep a stack of whole states, which holds neither the current position nor
 * the primitives.
 */
#include "platform/RecordingDC.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

CPoint CRecordingDC::SetViewportOrg(int xPx, int yPx)
{
    return std::exchange(m_state.ptViewportOrg, CPoint{xPx, yPx});
}

void CRecordingDC::SetLogicalDpi(int dpiX, int dpiY)
{
    // A zero or negative value leaves that axis at its former resolution.
    if (dpiX > 0)
        m_nDpiX = dpiX;
    if (dpiY > 0)
        m_nDpiY = dpiY;
}

LOGPEN CRecordingDC::SelectPen(const LOGPEN& pen) { return std::exchange(m_state.pen, pen); }
LOGBRUSH CRecordingDC::SelectBrush(const LOGBRUSH& brush) { return std::exchange(m_state.brush, brush); }
LOGFONT CRecordingDC::SelectFont(const LOGFONT& font) { return std::exchange(m_state.font, font); }
COLORREF CRecordingDC::SetTextColor(COLORREF colour) { return std::exchange(m_state.crText, colour); }
int CRecordingDC::SetBkMode(int mode) { return std::exchange(m_state.nBkMode, mode); }
int CRecordingDC::SetTextAlign(int flags) { return std::exchange(m_state.nTextAlign, flags); }
int CRecordingDC::SetROP2(int rop) { return std::exchange(m_state.nRop2, rop); }

int CRecordingDC::SaveDC()
{
    m_arrSaved.push_back(m_state);
    return static_cast<int>(m_arrSaved.size());
}

bool CRecordingDC::RestoreDC(int id)
{
    const int count = static_cast<int>(m_arrSaved.size());
    // Ids from SaveDC start at 1, and negative ids count back from the newest: with three states
    // saved, 3 and -1 both give index 2.
    const int index = id < 0 ? count + id : id - 1;
    if (id == 0 || index < 0 || index >= count)
        return false;
    m_state = m_arrSaved[static_cast<size_t>(index)];
    // The restored state and those saved after it leave the stack, so their ids no longer work.
    m_arrSaved.resize(static_cast<size_t>(index));
    return true;
}

void CRecordingDC::MoveTo(int x, int y) { m_ptCurrent = {x, y}; }

void CRecordingDC::LineTo(int x, int y)
{
    Add(Kind::Line).points = {m_ptCurrent, CPoint{x, y}};
    m_ptCurrent = {x, y};
}

void CRecordingDC::Polyline(const CPoint* pts, int n)
{
    if (pts == nullptr || n < 2)
        return;
    Add(Kind::Polyline).points.assign(pts, pts + n);
}

void CRecordingDC::Rectangle(const CRect& rc) { Add(Kind::Rectangle).rect = rc; }

void CRecordingDC::FillSolidRect(const CRect& rc, COLORREF colour)
{
    CPrimitive& p = Add(Kind::FillSolidRect);
    p.rect = rc;
    p.crFill = colour;
}

void CRecordingDC::TextOut(int x, int y, const std::string& text)
{
    CPrimitive& p = Add(Kind::Text);
    p.points = {CPoint{x, y}};
    p.text = text;
}

int CRecordingDC::TextWidth(const std::string& text, const LOGFONT& font)
{
    // Characters, not bytes: a UTF-8 continuation byte starts none.
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    // Two thirds of the height, rounded up: height 10 gives 22 / 3 = 7, so three characters are 21
    // wide. A negative height counts by its size.
    return static_cast<int>(characters) * ((2 * std::abs(font.lfHeight) + 2) / 3);
}

std::vector<CRecordingDC::CPrimitive> CRecordingDC::Find(Kind kind) const
{
    std::vector<CPrimitive> found;
    for (const CPrimitive& p : m_arrPrimitives)
        if (p.kind == kind)
            found.push_back(p);
    return found;
}

std::vector<CRecordingDC::CPrimitive> CRecordingDC::TextsEqualTo(const std::string& text) const
{
    std::vector<CPrimitive> found;
    for (const CPrimitive& p : m_arrPrimitives)
        if (p.kind == Kind::Text && p.text == text)
            found.push_back(p);
    return found;
}

// The reference points into the vector, so it must be filled in before the next Add, which may
// move the elements.
CRecordingDC::CPrimitive& CRecordingDC::Add(Kind kind)
{
    CPrimitive& p = m_arrPrimitives.emplace_back();
    p.kind = kind;
    p.state = m_state;
    return p;
}
