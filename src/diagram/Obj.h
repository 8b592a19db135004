#pragma once

#include "diagram/ObjectEx.h"
#include "diagram/SampleTimeline.h"

#include <cstdint>
#include <string>
#include <string_view>

class CRandom;

// One diagram row: a channel's identity, type, colour, value records and cursor samples.
class CObj : public CObjectEx {
public:
    static constexpr COLORREF kCursor1Colour = RGB(255, 0, 0);
    static constexpr COLORREF kCursor2Colour = RGB(0, 0, 255);

    CObj() = default;
    const char* GetRuntimeClassName() const override { return "CObj"; }

    void SetLayoutRect(const CRect& rc, bool vertical) override;
    void OffsetY(int dy, bool objects) override;

    void DrawTitle(CDC& dc, int dx, int dy) const override;
    void DrawTrigger(CDC& dc, const CRecordInfo& record) const override;
    void DrawCursor1(CDC& dc, const CRecordInfo& record, int dx, int dy, int draw) const override;
    void DrawCursor2(CDC& dc, const CRecordInfo& record, int dx, int dy, int draw) const override;
    // Move the cursor and find its sample; the caller evaluates the values there.
    void TrackCursor1(int x, int y, int dx, int dy, int draw) override;
    void TrackCursor2(int x, int y, int dx, int dy, int draw) override;
    virtual void DrawPlotArea(CDC& dc, int dx, int dy, int groupMode) const;
    virtual void DrawBaseline(CDC& dc, int dx, int dy) const;

    void SetIndex(std::int64_t index) { m_nIndex = index; }
    void SetGroupName(std::string_view name) { m_strGroupName = name; }
    virtual void SetName(const std::string& name) { m_strName = name; }
    void SetPhase(std::string_view phase) { m_strPhase = phase; }
    void SetCircuit(std::string_view circuit) { m_strCircuit = circuit; }
    void SetType(int type) { m_nType = type; }
    void SetColourIndex(int n, CRandom& random);
    void SetRandomColour(CRandom& random);
    void SetColor(COLORREF c) { m_crWave = c; }

    std::int64_t GetIndex() const { return m_nIndex; }
    virtual std::string GetGroupName() const { return m_strGroupName.Str(); }
    std::string GetName() const { return m_strName; }
    std::string GetPhase() const { return m_strPhase.Str(); }
    std::string GetCircuit() const { return m_strCircuit.Str(); }
    int GetType() const { return m_nType; }
    COLORREF GetColor() const { return m_crWave; }

    virtual void UpdateCursorValues(int /*cursor*/) {}

    // Number of value records, one per data record read.
    virtual int GetValueCount() const { return 0; }
    // Largest window RMS over the record; only analog channels have one.
    virtual double GetMaxRms() const { return 0.0; }

    void SetTimeline(const CSampleTimeline* timeline) { m_pTimeline = timeline; }
    const CSampleTimeline* GetTimeline() const { return m_pTimeline; }

    // Keeps both cursors inside the visible plot for a horizontal scroll of dx; the samples under them
    // are not recomputed.
    void ClampCursors(int dx);
    void SelectAt(int flags, int x, int y, int dx, int dy);
    void CalcCursorSample(int cursor);
    int GetCursorSample(int cursor) const { return cursor == 1 ? m_nCursor1Sample : m_nCursor2Sample; }
    void SetCursorSample(int cursor, int sample) { (cursor == 1 ? m_nCursor1Sample : m_nCursor2Sample) = sample; }

public:
    std::int64_t m_nIndex = 0;
    // The name is nearly always set and short enough to be held in place; the others are often empty.
    CCompactText m_strGroupName;
    std::string m_strName;
    CCompactText m_strPhase;
    CCompactText m_strCircuit;
    int m_nType = 0;
    int m_nCursor1Sample = 0;
    int m_nCursor2Sample = 0;

protected:
    // The cursor line over the plot, in the raster operation that removes it when drawn twice.
    void DrawCursor(CDC& dc, int x, COLORREF colour, int draw) const;
    int ClampedCursorX(int x, int dx) const;
    // Where a cursor dragged to the window's x stops: inside the visible plot.
    int TrackedCursorX(int x, int dx) const;

    const CSampleTimeline* m_pTimeline = nullptr;  // owned by the record
};
