#include "model/DigitalObj.h"

#include "diagram/ObjectKind.h"
#include "platform/DC.h"
#include "platform/DCSelect.h"
#include "platform/NumberText.h"
#include "diagram/ViewSettings.h"

#include <algorithm>
#include <vector>

CDigitalObj::CDigitalObj()
{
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
                           double /*fullScale*/, int /*unitKind*/, CWaveScratch& /*scratch*/) const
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
    // The plain drawing draws every run; the fast one leaves out those wholly outside the clip box.
    const CRect clip = dc.GetClipBox();
    const int margin = 20;  // two pixels at the widest device resolution used for drawing rows
    const bool everyRun = view.m_bEverySample;
    // A run of 0 is a line at mid-height, any other state a bar as wide as its share of the samples. The
    // ends are summed run after run, as they always were, so that every edge lands where it did.
    auto drawRun = [&](bool line) {
        runningX += static_cast<double>(run) / total * width;
        const int x = TruncToInt(runningX);
        const bool reaches = std::max(segmentX, x) >= clip.left - margin && std::min(segmentX, x) <= clip.right + margin;
        if (everyRun || reaches) {
            if (line) {
                dc.MoveTo(segmentX, yMid);
                dc.LineTo(x, yMid);
            } else {
                dc.Rectangle({segmentX, plot.top - 5, x, plot.bottom + 5});
            }
        }
        segmentX = x;
    };
    const std::vector<int>* changes = everyRun ? nullptr : StateChanges();
    if (changes != nullptr) {
        // From change to change; past the clip box's right edge every later run lies further right.
        int runStart = 0;
        for (size_t k = 0; k < changes->size(); ++k) {
            if (k > 0 && segmentX > clip.right + margin)
                return;
            const int at = (*changes)[k];
            run = at - runStart;
            const int state = GetState(at);
            drawRun(state != 0);
            previous = state;
            runStart = at;
        }
        run = total - runStart;
        drawRun(previous == 0);
        return;
    }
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

const std::vector<int>* CDigitalObj::StateChanges() const
{
    return IsPreparedForDrawing() && !m_pChanges->dense ? &m_pChanges->positions : nullptr;
}

void CDigitalObj::PrepareDrawing()
{
    const int total = GetValueCount();
    if (IsPreparedForDrawing())
        return;
    if (!m_pChanges)
        m_pChanges = std::make_unique<SChanges>();
    SChanges& changes = *m_pChanges;
    // Four bytes per change: past one change in 16 states the plain loop is used instead.
    const size_t most = std::max<size_t>(static_cast<size_t>(total) / 16, 1024);
    changes.positions.clear();
    changes.dense = false;
    int previous = 0;
    for (int i = 0; i < total; ++i) {
        const int state = GetState(i);
        if (state == previous)
            continue;
        if (changes.positions.size() == most) {
            changes.dense = true;
            changes.positions.clear();
            changes.positions.shrink_to_fit();
            break;
        }
        changes.positions.push_back(i);
        previous = state;
    }
    changes.of = total;
}
