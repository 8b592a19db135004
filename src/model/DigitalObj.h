#pragma once

#include "diagram/Obj.h"
#include "model/SampleArray.h"

#include <cstdint>

// One status channel, drawn as a flat line while its state is 0 and a bar while it is not.
class CDigitalObj : public CObj {
public:
    static constexpr COLORREF kDigitalColour = RGB(255, 128, 0);

    CDigitalObj();
    const char* GetRuntimeClassName() const override { return "CDigitalObj"; }

    void SetNormalState(int state) { m_nNormalState = state; }
    int GetNormalState() const { return m_nNormalState; }
    void UpdateCursorValues(int cursor) override { m_nLastCursor = cursor; }

    void Draw(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int groupMode) const override;
    void DrawBackground(CDC& dc, int dx, int dy, int groupMode) const override;
    void DrawWave(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int startX,
                  int startY, int furtherX, int baseY, double fullScale, int unitKind) const override;
    virtual void DrawDivider(CDC& dc, int dx, int dy) const;

    void ReserveStates(size_t n) { m_arrState.Reserve(n); }
    void AddState(int state) { m_arrState.Add(state); }
    std::int8_t* ResizeStates(size_t n) { return m_arrState.ResizeNarrow(n); }
    int GetState(int i) const { return m_arrState[i]; }
    int GetValueCount() const override { return m_arrState.GetSize(); }

public:
    int m_nNormalState = 0;

private:
    int m_nLastCursor = 0;
    CSampleArray<std::int8_t> m_arrState;
};
