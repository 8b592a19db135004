#pragma once

#include "diagram/Obj.h"
#include "model/StateArray.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One status channel, drawn as a flat line while its state is 0 and a bar while it is not.
class CDigitalObj : public CObj {
public:
    static constexpr COLORREF kDigitalColour = RGB(255, 128, 0);
    // Every status channel belongs to the one status group.
    static constexpr const char* kGroupName = "Digital Status";

    CDigitalObj();
    const char* GetRuntimeClassName() const override { return "CDigitalObj"; }
    std::string GetGroupName() const override { return kGroupName; }

    void SetNormalState(int state) { m_nNormalState = state; }
    int GetNormalState() const { return m_nNormalState; }
    void UpdateCursorValues(int cursor) override { m_nLastCursor = cursor; }

    void Draw(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int groupMode) const override;
    void DrawBackground(CDC& dc, int dx, int dy, int groupMode) const override;
    void DrawWave(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int startX,
                  int startY, int furtherX, int baseY, double fullScale, int unitKind, CWaveScratch& scratch) const override;
    virtual void DrawDivider(CDC& dc, int dx, int dy) const;

    void ReserveStates(size_t n) { m_arrState.Reserve(n); }
    void AddState(int state) { m_arrState.Add(state); }
    // Room for n states written in place: bits while they are 0 or 1, else bytes or 32-bit values.
    std::uint64_t* ResizeStateBits(size_t n) { return ForgetChanges(), m_arrState.ResizeBits(n); }
    std::int8_t* ResizeNarrowStates(size_t n) { return ForgetChanges(), m_arrState.ResizeNarrow(n); }
    std::int32_t* ResizeWideStates(size_t n) { return ForgetChanges(), m_arrState.ResizeWide(n); }
    int GetState(int i) const { return m_arrState[i]; }
    int GetValueCount() const override { return m_arrState.GetSize(); }
    const CStateArray& GetStateArray() const { return m_arrState; }
    // What a drawing reads besides the states, built once before the first: the positions where the
    // state changes. Without it a drawing reads every state and draws the same.
    void PrepareDrawing();
    bool IsPreparedForDrawing() const { return m_pChanges && m_pChanges->of == GetValueCount(); }

public:
    int m_nNormalState = 0;

private:
    // The positions where the state differs from the one before (0 before the first), so that a repaint
    // steps from run to run; null when the states change so often that the list would outweigh them, or
    // when the channel was not prepared for drawing since its states changed.
    const std::vector<int>* StateChanges() const;
    // Writing in place keeps the count, so the writers forget the list; adding states changes the count.
    void ForgetChanges()
    {
        if (m_pChanges)
            m_pChanges->of = -1;
    }

    int m_nLastCursor = 0;
    CStateArray m_arrState;
    // Made only when the record is prepared for drawing: a record may hold a million status channels
    // that a command never draws.
    struct SChanges {
        std::vector<int> positions;
        int of = -1;  // the count of states the list was made for
        bool dense = false;
    };
    std::unique_ptr<SChanges> m_pChanges;
};
