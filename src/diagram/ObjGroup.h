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
    void CalcMaxRms();
    void SelectAt(int flags, int x, int y, int dx, int dy);
    void OffsetY(int dy, bool objects) override;
    void CalcAxisScale(double t[4]);
    void FormatScale(double v);

    const COwnedList<CObj>& Objects() const { return m_lstObjects; }
    COwnedList<CObj>& Objects() { return m_lstObjects; }

public:
    std::string m_strName;
    int m_nKind = 0;
    int m_nRawMin = 0;
    int m_nRawMax = 0;
    double m_dMaxRms = 0.0;
    int m_nNumber = 0;
    int m_nUnitKind = 0;
    double m_dRatio = 0.0;
    double m_dA = 0.0;
    double m_dB = 0.0;
    COwnedList<CObj> m_lstObjects;
    int m_nLabelLen = 0;
};
