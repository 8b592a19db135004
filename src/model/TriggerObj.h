#pragma once

#include "diagram/Obj.h"

// The sample-less first diagram of every record, over which the trigger time is shown.
class CTriggerObj : public CObj {
public:
    static constexpr const char* kName = "Trigger Window";
    CTriggerObj();

    void DrawBackground(CDC& dc, int dx, int dy, int groupMode) const override;
    void DrawPlotArea(CDC& dc, int dx, int dy, int groupMode) const override;
    virtual void DrawLabelArea(CDC& dc, int dx, int dy, int groupMode) const;
};
