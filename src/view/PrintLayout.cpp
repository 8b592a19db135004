#include "view/PrintLayout.h"

#include "record/ComtradeAssay.h"

#include <algorithm>

std::vector<CPrintRow> CPrintLayout::Rows(const CComtradeAssay& record)
{
    std::vector<CPrintRow> rows;
    auto add = [&rows](const CObjectEx& object) {
        const CRect rc = object.GetLabelRect();
        rows.push_back({std::max(rc.top, rc.bottom), std::min(rc.top, rc.bottom)});
    };
    record.ForEachGroup(EGroupFilter::All, [&](CObjGroup& group) {
        // In group mode 1 a group's diagram is one row, except the digital group's status rows.
        const bool shared = record.m_nGroupMode == 1 && group.m_nKind != kKindDigital;
        if (shared || group.Objects().IsEmpty()) {
            add(group);
            return;
        }
        for (const CObj* object : group.Objects())
            add(*object);
    });
    return MergeRows(std::move(rows));
}

std::vector<CPrintRow> CPrintLayout::MergeRows(std::vector<CPrintRow> rows)
{
    std::erase_if(rows, [](const CPrintRow& r) { return r.top <= r.bottom; });
    std::sort(rows.begin(), rows.end(), [](const CPrintRow& a, const CPrintRow& b) { return a.top > b.top; });
    std::vector<CPrintRow> merged;
    for (const CPrintRow& r : rows) {
        // A rectangle that starts above the bottom of the one before overlaps it.
        if (!merged.empty() && r.top > merged.back().bottom)
            merged.back().bottom = std::min(merged.back().bottom, r.bottom);
        else
            merged.push_back(r);
    }
    return merged;
}

std::vector<CPrintPage> CPrintLayout::Paginate(const std::vector<CPrintRow>& rows, int pageHeight)
{
    pageHeight = std::max(1, pageHeight);
    std::vector<CPrintPage> pages;
    CPrintPage page{0, -pageHeight, 0, 0};
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const CPrintRow& row = rows[static_cast<std::size_t>(i)];
        if (page.rowCount > 0 && page.top - row.bottom > pageHeight) {
            pages.push_back(page);
            page = {row.top, row.top - pageHeight, i, 0};
        }
        ++page.rowCount;
        // A row taller than the page keeps the page to itself and is cut by the paper's edge.
        page.bottom = std::max(row.bottom, page.top - pageHeight);
    }
    pages.push_back(page);
    return pages;
}
