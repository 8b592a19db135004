// The layout of every row and group in logical units, for a client area of a given width.
#include "view/RecordLayout.h"

#include "record/ComtradeAssay.h"

#include "diagram/ObjectKind.h"

namespace {

constexpr int kLabelWidth = CRecordLayout::kLabelWidth;
constexpr int kPlotRightGap = CRecordLayout::kPlotRightGap;

// Gives a row or group its three rectangles over one height band. Label and plot follow the
// document, while the margin strip hangs on clientWidth and so does not move with the zoom. For
// width 2000 and clientWidth 1200 the plot is 500 to 1970 and the margin 1171 to 1200.
void SetRects(CObjectEx& object, int width, int clientWidth, int top, int bottom, bool vertical)
{
    object.SetLayoutRect({kLabelWidth, top, width - kPlotRightGap, bottom}, vertical);
    object.SetLabelRect({0, top, kLabelWidth, bottom}, vertical);
    object.SetMarginRect({clientWidth - CRecordLayout::kMarginWidth, top, clientWidth, bottom}, vertical);
}

// A row's default height in group mode 0.
int DefaultRowHeight(int type)
{
    return type == kKindTrigger   ? CRecordLayout::kTriggerRowHeight
           : type == kKindDigital ? CRecordLayout::kDigitalRowHeight
                                  : CRecordLayout::kAnalogRowHeight;
}

}  // namespace

// Sizes the document from default heights, not from those the rows have now. Mode 0 sets width and
// height from the channel counts, mode 2 sums the height over the groups and leaves the width
// alone, other modes change nothing.
void CRecordLayout::CalcDefaultExtent(int clientWidth, int mode)
{
    if (m_record.m_lstGroups.IsEmpty())
        return;
    if (mode == 0) {
        m_record.m_nTotalWidth = clientWidth - kDefaultWidthGap;
        // With 4 analog and 8 status channels this is 4 * 300 + 13 * 40 = 1720.
        m_record.m_nTotalHeight = m_record.m_nAnalogCh * kAnalogRowHeight + (m_record.m_nDigitalCh + 5) * kDigitalRowHeight;
        return;
    }
    if (mode != 2)
        return;
    int height = 0;
    for (const CObjGroup* group : m_record.m_lstGroups) {
        if (m_record.m_nGroupMode == 1) {
            if (group->m_nKind == kKindTrigger)
                height += kTriggerRowHeight;
            else if (group->m_nKind == kKindDigital)
                height += kDigitalRowHeight * group->m_lstObjects.GetCount();
            else
                height += kGroupHeight;
            continue;
        }
        for (const CObj* object : group->m_lstObjects)
            height += DefaultRowHeight(object->GetType());
    }
    m_record.m_nTotalHeight = height;
}

bool CRecordLayout::CalcExtent(int clientWidth, int zoom, bool height)
{
    if (m_record.m_lstGroups.IsEmpty())
        return true;
    // Only the plotting part is multiplied: a client width of 1530 at zoom 4 gives 1000 * 4 + 530
    // = 4530, and zoom 1 gives back the client width.
    m_record.m_nTotalWidth = (clientWidth - kPlotMargins) * zoom + kPlotMargins;
    if (!height)
        return true;
    int total = 0;
    for (const CObjGroup* group : m_record.m_lstGroups) {
        // The members of a shared diagram lie over each other, so the group's own height counts
        // and theirs do not.
        if (m_record.m_nGroupMode == 1 && group->m_nKind != kKindDigital) {
            total += group->GetHeight();
            continue;
        }
        for (const CObj* object : group->m_lstObjects)
            total += object->GetHeight();
    }
    m_record.m_nTotalHeight = total + kBottomStrip;
    return true;
}

// Stacks the rows downward from y 0 in list order with the heights they already have. In group
// mode 0 objectY runs on through the groups, so heights 300, 300 and 40 give tops at 0, -300 and
// -600; in group mode 1 the members of a shared diagram all start at groupY.
void CRecordLayout::PlaceObjects(int clientWidth, int width, int /*height*/, bool vertical)
{
    int objectY = 0;
    int groupY = 0;
    for (CObjGroup* group : m_record.m_lstGroups) {
        const bool digital = group->m_nKind == kKindDigital;
        for (CObj* object : group->m_lstObjects) {
            if (m_record.m_nGroupMode == 1 && digital)
                continue;
            const int top = m_record.m_nGroupMode == 1 ? groupY : objectY;
            const int bottom = top - object->GetHeight();
            SetRects(*object, width, clientWidth, top, bottom, vertical);
            if (m_record.m_nGroupMode == 0)
                objectY = bottom;
        }
        if (digital) {
            // Status rows do not share a band even in group mode 1; they are stacked one by one
            // from groupY, which is why the loop above leaves them out.
            if (m_record.m_nGroupMode == 1) {
                int y = groupY;
                for (CObj* object : group->m_lstObjects) {
                    SetRects(*object, width, clientWidth, y, y - object->GetHeight(), vertical);
                    y -= object->GetHeight();
                }
            }
            continue;
        }
        const int bottom = groupY - group->GetHeight();
        SetRects(*group, width, clientWidth, groupY, bottom, vertical);
        groupY = bottom;
    }
}

// Puts rows and groups back to their default heights and stacks them anew, so changed heights are
// lost. The width comes from m_nTotalWidth, which must be set before the call.
void CRecordLayout::ResetLayout(int clientWidth, int /*mode*/)
{
    const int width = m_record.m_nTotalWidth;
    int groupY = 0;
    int objectY = 0;
    for (CObjGroup* group : m_record.m_lstGroups) {
        const int groupHeight = group->m_nKind == kKindTrigger   ? kTriggerRowHeight
                                : group->m_nKind == kKindDigital ? m_record.m_nDigitalCh * kDigitalRowHeight
                                                                 : kGroupHeight;
        group->SetHeight(groupHeight);
        const int groupBottom = groupY - groupHeight;
        // Starts status rows at their group's top; in group mode 0 objectY runs on from the
        // previous group's last row.
        if (m_record.m_nGroupMode == 1)
            objectY = groupY;
        for (CObj* object : group->m_lstObjects) {
            if (object->GetType() == kKindDigital) {
                object->SetHeight(kDigitalRowHeight);
                SetRects(*object, width, clientWidth, objectY, objectY - kDigitalRowHeight, true);
                objectY -= kDigitalRowHeight;
            } else if (m_record.m_nGroupMode == 1) {
                object->SetHeight(groupHeight);
                SetRects(*object, width, clientWidth, groupY, groupBottom, true);
            } else {
                const int h = DefaultRowHeight(object->GetType());
                object->SetHeight(h);
                SetRects(*object, width, clientWidth, objectY, objectY - h, true);
                objectY -= h;
            }
        }
        SetRects(*group, width, clientWidth, groupY, groupBottom, true);
        groupY = groupBottom;
    }
}

// Changes only the horizontal edges: top and bottom are read back from each rectangle, so the rows
// keep their place and height.
void CRecordLayout::ResizeWidth(int clientWidth, int width, int /*height*/)
{
    auto resize = [&](CObjectEx& object) {
        CRect plot = object.GetPlotRect();
        plot.left = kLabelWidth;
        if (width - kPlotRightGap != 0)
            plot.right = width - kPlotRightGap;
        object.SetLayoutRect(plot, false);
        const CRect label = object.GetLabelRect();
        object.SetLabelRect({0, label.top, kLabelWidth, label.bottom}, true);
        const CRect margin = object.GetMarginRect();
        object.SetMarginRect({clientWidth - kResizedMarginWidth, margin.top, clientWidth, margin.bottom}, true);
    };
    for (CObjGroup* group : m_record.m_lstGroups) {
        for (CObj* object : group->m_lstObjects)
            resize(*object);
        resize(*group);
    }
}
