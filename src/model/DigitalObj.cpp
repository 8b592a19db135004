#include "model/DigitalObj.h"

#include "diagram/ObjectKind.h"
#include "platform/DC.h"
#include "platform/DCSelect.h"
#include "platform/NumberText.h"
#include "diagram/ViewSettings.h"

CDigitalObj::CDigitalObj()
{
    m_strGroupName = "Digital Status";
    m_nType = kKindDigital;
    m_crDigital = kDigitalColour;
    m_nHeight = 40;
}

void CDigitalObj::Draw(const CViewSettings& /*view*/, CDC& dc, const CRecordInfo& /*record*/, int dx, int dy,
                       int /*groupMode*/) const
{
    FillRect(dc, m_rcLabel.Shifted(dx, 0), m_crBack);
    DrawTitle(dc, dx, dy);
    DrawDivider(dc, dx, dy);
}

void CDigitalObj::DrawBackground(CDC& dc, int dx, int /*dy*/, int groupMode) const
{
    if (groupMode == 0)
        FillRect(dc, m_rcMargin.Shifted(dx, 0), m_crBack);
}

void CDigitalObj::DrawDivider(CDC& dc, int dx, int /*dy*/) const
{
    CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, m_crAxis});
    dc.MoveTo(m_rcLabel.right + dx, m_rcPlot.top);
    dc.LineTo(m_rcLabel.right + dx, m_rcPlot.bottom);
}

void CDigitalObj::DrawWave(const CViewSettings& view, CDC& dc, const CRecordInfo& /*record*/, int /*dx*/,
                           int /*dy*/, int /*startX*/, int /*startY*/, int /*furtherX*/, int /*baseY*/,
                           double /*fullScale*/, int /*unitKind*/) const
{
    const int total = GetValueCount();
    // Without records there are no runs to share the width between.
    if (total == 0 || (!view.m_bEverySample && !IsVisible(dc)))
        return;
    CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, m_crDigital});
    CBrushSelect brush(dc, LOGBRUSH{BS_SOLID, m_crDigital});
    const CRect& plot = m_rcPlot;
    const int yMid = plot.top + (plot.bottom - plot.top) / 2;
    const double width = static_cast<double>(plot.right - plot.left);
    int segmentX = plot.left;
    double runningX = m_rcLabel.right;
    int previous = 0;
    int run = 0;
    // A run of 0 is a line at mid-height, any other state a bar as wide as its share of the samples.
    auto drawRun = [&](bool line) {
        runningX += static_cast<double>(run) / total * width;
        const int x = TruncToInt(runningX);
        if (line) {
            dc.MoveTo(segmentX, yMid);
            dc.LineTo(x, yMid);
        } else {
            dc.Rectangle({segmentX, plot.top - 5, x, plot.bottom + 5});
        }
        segmentX = x;
    };
    for (int i = 0; i < total; ++i) {
        const int state = GetState(i);
        if (state == previous) {
            ++run;
            continue;
        }
        drawRun(state != 0);
        previous = state;
        run = 1;
    }
    drawRun(previous == 0);
}
