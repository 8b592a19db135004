/*
 * Finds, selects and brings into view the rows that the record currently shows. The record's own
 * walk over its rows decides whether a row is a single channel or a whole group, so the functions
 * here handle both kinds and need not ask for the group mode. Objects are compared by address, so
 * they must belong to the record passed in.
 */
#include "view/RowFinder.h"

#include "diagram/Obj.h"
#include "diagram/ObjGroup.h"
#include "record/ComtradeAssay.h"

#include <vector>

namespace {

std::vector<CObjectEx*> Rows(const CComtradeAssay& record)
{
    // A list with indexes lets NextRow start in the middle and wrap round.
    std::vector<CObjectEx*> rows;
    record.ForEachRow([&rows](CObjectEx& row) { rows.push_back(&row); });
    return rows;
}

bool NamesPass(const CObjectEx& row, const CRowFinder::NameTest& test)
{
    if (const auto* channel = dynamic_cast<const CObj*>(&row))
        return test(channel->m_strName);
    const auto* group = dynamic_cast<const CObjGroup*>(&row);
    if (group == nullptr)
        return false;
    // A group shown as one row passes by its own name or by that of any channel in it, since those
    // channels have no row of their own.
    if (test(group->m_strName))
        return true;
    for (const CObj* channel : group->m_lstObjects)
        if (test(channel->m_strName))
            return true;
    return false;
}

}  // namespace

CObjectEx* CRowFinder::RowOf(const CComtradeAssay& record, const CObjectEx& object)
{
    return record.FindRow([&object](const CObjectEx& row) {
        if (&row == &object)
            return true;
        const auto* group = dynamic_cast<const CObjGroup*>(&row);
        if (group == nullptr)
            return false;
        for (const CObj* channel : group->m_lstObjects)
            if (channel == &object)
                return true;
        return false;
    });
}

CObjectEx* CRowFinder::NextRow(const CComtradeAssay& record, const NameTest& test)
{
    const std::vector<CObjectEx*> rows = Rows(record);
    const int count = static_cast<int>(rows.size());
    int selected = -1;
    for (int i = 0; i < count && selected < 0; ++i)
        if (rows[static_cast<std::size_t>(i)]->IsSelected())
            selected = i;
    // With five rows and row 4 selected, k = 1 gives 5 % 5 = 0 and k = 5 comes back to row 4.
    // Without a selection the -1 makes k = 1 start at row 0. An empty list skips the loop, so
    // there is no division by zero.
    for (int k = 1; k <= count; ++k) {
        CObjectEx* row = rows[static_cast<std::size_t>((selected + k) % count)];
        if (NamesPass(*row, test))
            return row;
    }
    return nullptr;
}

void CRowFinder::SelectOnly(const CComtradeAssay& record, const CObjectEx& row)
{
    // One pass both sets and clears: whatever is not the given row loses its mark, including
    // channels inside a group that is itself selected.
    for (CObjGroup* group : record.Groups()) {
        group->m_bSelected = group == &row;
        for (CObj* channel : group->m_lstObjects) {
            // A channel row shows its selection in its label's colour, as a click leaves it.
            channel->m_bSelected = channel == &row;
            channel->SetBackColor(channel->m_bSelected ? CObjectEx::kBackSelected : CObjectEx::kBackNormal);
        }
    }
}

int CRowFinder::ScrollYToShow(const CObjectEx& row, int scrollY, int clientHeight)
{
    // y grows upward: the window shows scrollY down to scrollY - clientHeight.
    const int top = row.m_rcLabel.top;
    const int bottom = row.m_rcLabel.bottom;
    if (top <= scrollY && bottom >= scrollY - clientHeight)
        return scrollY;
    // A row above the window, or one at least as tall as it, is aligned by its top.
    if (top - bottom >= clientHeight || top > scrollY)
        return top;
    // The row lies below the window and is aligned by its bottom. With scrollY 0 and height 1000,
    // a row from -900 to -1200 gives -200, and the window then shows -200 down to -1200.
    return bottom + clientHeight;
}
