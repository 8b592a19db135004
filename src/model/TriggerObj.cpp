/*
 * Sets the trigger diagram's defaults and fills its background, plot and label areas with plain
 * rectangles, each only when the group mode is 0.
 */
#include "model/TriggerObj.h"

#include "diagram/ObjectKind.h"

CTriggerObj::CTriggerObj()
{
    m_nType = kKindTrigger;
    m_strGroupName = kName;
    m_strName = kName;
    m_nHeight = 200;
}

void CTriggerObj::DrawBackground(CDC& dc, int dx, int /*dy*/, int groupMode) const
{
    if (groupMode == 0)
        FillRect(dc, m_rcMargin.Shifted(dx, 0), m_crBack);
}

void CTriggerObj::DrawPlotArea(CDC& dc, int /*dx*/, int /*dy*/, int groupMode) const
{
    // The plot rectangle takes no shift, unlike the margin and the label.
    if (groupMode == 0)
        FillRect(dc, m_rcPlot, m_crPlotBack);
}

void CTriggerObj::DrawLabelArea(CDC& dc, int dx, int /*dy*/, int groupMode) const
{
    if (groupMode == 0)
        FillRect(dc, m_rcLabel.Shifted(dx, 0), m_crBack);
}
