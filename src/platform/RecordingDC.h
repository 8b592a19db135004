#pragma once

#include "platform/DC.h"

#include <string>
#include <vector>

// A device context that draws nothing and keeps every primitive in logical units, with the state
// in effect when it was drawn, so that tests can check drawing code without pixels.
class CRecordingDC : public CDC {
public:
    enum class Kind { Line, Polyline, Rectangle, FillSolidRect, Text };

    struct CPrimitive {
        Kind kind = Kind::Line;
        std::vector<CPoint> points;  // Line: from, to; Polyline: every point; Text: the reference point
        CRect rect;                  // Rectangle, FillSolidRect
        COLORREF crFill = 0;         // FillSolidRect
        std::string text;            // Text
        CDCState state;
    };

    CPoint SetViewportOrg(int xPx, int yPx) override;
    CPoint GetViewportOrg() const override { return m_state.ptViewportOrg; }
    CRect GetClipBox() const override { return m_rcClip; }
    bool IsPrinting() const override { return m_bPrinting; }
    int GetLogicalDpiX() const override { return m_nDpiX; }
    int GetLogicalDpiY() const override { return m_nDpiY; }

    LOGPEN SelectPen(const LOGPEN& pen) override;
    LOGBRUSH SelectBrush(const LOGBRUSH& brush) override;
    LOGFONT SelectFont(const LOGFONT& font) override;
    COLORREF SetTextColor(COLORREF colour) override;
    int SetBkMode(int mode) override;
    int SetTextAlign(int flags) override;
    int SetROP2(int rop) override;
    int SaveDC() override;
    bool RestoreDC(int id) override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const CPoint* pts, int n) override;
    void Rectangle(const CRect& rc) override;
    void FillSolidRect(const CRect& rc, COLORREF colour) override;
    void TextOut(int x, int y, const std::string& text) override;
    // Without glyphs every character is taken as wide as two thirds of the font's height, wider than a
    // digit or a Latin letter of the row fonts is drawn.
    int GetTextWidth(const std::string& text) const override { return TextWidth(text, m_state.font); }
    static int TextWidth(const std::string& text, const LOGFONT& font);

    // Set up by a test.
    void SetClipBox(const CRect& rc) { m_rcClip = rc; }
    void SetPrinting(bool printing) { m_bPrinting = printing; }
    void SetLogicalDpi(int dpiX, int dpiY);

    // What a test looks at.
    const CDCState& GetState() const { return m_state; }
    CPoint GetCurrentPosition() const { return m_ptCurrent; }
    int GetSavedCount() const { return static_cast<int>(m_arrSaved.size()); }
    const std::vector<CPrimitive>& GetPrimitives() const { return m_arrPrimitives; }
    std::vector<CPrimitive> Find(Kind kind) const;
    std::vector<CPrimitive> Lines() const { return Find(Kind::Line); }
    std::vector<CPrimitive> Polylines() const { return Find(Kind::Polyline); }
    std::vector<CPrimitive> Rectangles() const { return Find(Kind::Rectangle); }
    std::vector<CPrimitive> FilledRects() const { return Find(Kind::FillSolidRect); }
    std::vector<CPrimitive> Texts() const { return Find(Kind::Text); }
    std::vector<CPrimitive> TextsEqualTo(const std::string& text) const;
    void Clear() { m_arrPrimitives.clear(); }

private:
    CPrimitive& Add(Kind kind);

    // Far beyond any drawing, yet its width and height still fit an int.
    static constexpr int kFar = 1 << 29;

    CDCState m_state;
    std::vector<CDCState> m_arrSaved;
    CPoint m_ptCurrent;
    CRect m_rcClip{-kFar, kFar, kFar, -kFar};
    bool m_bPrinting = false;
    int m_nDpiX = 96;
    int m_nDpiY = 96;
    std::vector<CPrimitive> m_arrPrimitives;
};
