#pragma once

#include "diagram/Obj.h"
#include "diagram/ObjectEx.h"
#include "platform/OwnedList.h"

#include <memory>
#include <string>

// A signal group: the rows that belong together, with a common raw range and scale.
class CObjGroup : public CObjectEx {
public:
    CObjGroup() : CObjGroup(0, "", 0) {}
    CObjGroup(int kind, const std::string& name, int number);
    const char* GetRuntimeClassName() const override { return "CObjGroup"; }

    CObj* AddObject(std::unique_ptr<CObj> object);
    std::string GetName() const { return m_strName; }
    void SetName(const std::string& name) { m_strName = name; }
    int GetKind() const { return m_nKind; }
    int GetNumber() const { return m_nNumber; }

    void UpdateRawRange(int raw, bool reset);
    void UpdateRawValueRange(double raw);
    void CalcMaxRms();
    void SelectAt(int flags, int x, int y, int dx, int dy);
    // Keeps every channel's cursors inside the visible plot; a shared diagram's own cursors follow its
    // last channel.
    void ClampCursors(int dx, int groupMode);
    void OffsetY(int dy, bool objects) override;
    void CalcAxisScale(double t[4]);
    void FormatScale(double v);

    void Draw(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int groupMode) const override;
    void DrawBackground(CDC& dc, int dx, int dy, int groupMode) const override;
    void DrawTitle(CDC& dc, int dx, int dy) const override;
    void DrawWave(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy, int startX,
                  int startY, int furtherX, int baseY, double fullScale, int unitKind, CWaveScratch& scratch) const override;
    void DrawTrigger(CDC& dc, const CRecordInfo& record) const override;
    void DrawCursor1(CDC& dc, const CRecordInfo& record, int dx, int dy, int draw) const override;
    void DrawCursor2(CDC& dc, const CRecordInfo& record, int dx, int dy, int draw) const override;
    // Every channel's cursor follows; the group's own cursor takes the last channel's.
    void TrackCursor1(int x, int y, int dx, int dy, int draw) override;
    void TrackCursor2(int x, int y, int dx, int dy, int draw) override;
    void DrawPlotArea(CDC& dc, int dx, int dy, int groupMode) const;
    void DrawBaseline(CDC& dc, int dx, int dy) const;
    void DrawValueAxis(CDC& dc, int dx, int dy) const;
    void DrawSampleAxis(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy) const;
    void DrawTimeAxis(const CViewSettings& view, CDC& dc, const CRecordInfo& record, int dx, int dy) const;
    // A group of channels drawn as one diagram: in group mode 1, neither digital nor the trigger window.
    bool IsSharedDiagram(int groupMode) const;

    const COwnedList<CObj>& Objects() const { return m_lstObjects; }
    COwnedList<CObj>& Objects() { return m_lstObjects; }

private:
    void DrawCursor(CDC& dc, const CRecordInfo& record, int dx, int dy, int cursor) const;

public:
    std::string m_strName;
    int m_nKind = 0;
    int m_nRawMin = 0;
    int m_nRawMax = 0;
    // The range of float samples, unrounded; only a group holding such a channel uses it.
    double m_dRawMin = 0.0;
    double m_dRawMax = 0.0;
    bool m_bFloatRange = false;
    double m_dMaxRms = 0.0;
    int m_nNumber = 0;
    int m_nUnitKind = 0;
    double m_dRatio = 0.0;
    double m_dA = 0.0;
    double m_dB = 0.0;
    COwnedList<CObj> m_lstObjects;
    int m_nLabelLen = 0;
};
