/*
 * Checks how the rows of a laid-out record are divided into printed pages. The first test runs
 * Paginate over a table of row heights, the second checks how MergeRows combines spans, and the
 * third takes the rows from a loaded configuration in two group modes and paginates them.
 * Coordinates fall down the page, so a row's bottom is its top minus its height.
 */
#include "record/ComtradeAssay.h"
#include "support/ConfigText.h"
#include "view/GraphObj.h"
#include "view/PrintLayout.h"
#include "view/RecordLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows stacked from y 0 downward with the given heights.
std::vector<CPrintRow> Stack(const std::vector<int>& heights)
{
    // Heights 200 and 300 give {0, -200} and {-200, -500}: each row starts where the one above
    // ends.
    std::vector<CPrintRow> rows;
    int y = 0;
    for (int h : heights) {
        rows.push_back({y, y - h});
        y -= h;
    }
    return rows;
}

struct PaginateCase {
    const char* name;
    std::vector<int> heights;
    int pageHeight;
    // Each page is given as top, bottom, first row and row count.
    std::vector<CPrintPage> pages;
};

}  // namespace

TEST(PrintLayout, PaginateBreaksOnlyBetweenRows)
{
    // A page ends at its last row's bottom, except for the empty page, which keeps the full
    // height. In the 2700 case 200 + 8 * 300 = 2600 fits and a ninth 300 would not, so the
    // remaining 380 go to page two. The row of 1500 is cut at the page height: its page ends at
    // -1300 and the next begins at -1800.
    const std::vector<PaginateCase> cases = {
        {"no rows: one empty page", {}, 1000, {{0, -1000, 0, 0}}},
        {"everything fits", {200, 300, 300}, 1000, {{0, -800, 0, 3}}},
        {"exactly full", {500, 500}, 1000, {{0, -1000, 0, 2}}},
        {"one unit too many", {500, 501}, 1000, {{0, -500, 0, 1}, {-500, -1001, 1, 1}}},
        {"default analog rows on a 2700 page", {200, 300, 300, 300, 300, 300, 300, 300, 300, 300, 40, 40},
         2700, {{0, -2600, 0, 9}, {-2600, -2980, 9, 3}}},
        {"a row taller than the page keeps a page to itself", {300, 1500, 300}, 1000,
         {{0, -300, 0, 1}, {-300, -1300, 1, 1}, {-1800, -2100, 2, 1}}},
        {"three pages", {400, 400, 400, 400, 400}, 850, {{0, -800, 0, 2}, {-800, -1600, 2, 2}, {-1600, -2000, 4, 1}}},
    };
    for (const PaginateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CPrintRow> rows = Stack(c.heights);
        const std::vector<CPrintPage> pages = CPrintLayout::Paginate(rows, c.pageHeight);
        EXPECT_EQ(pages, c.pages);
        // Every row lies on exactly one page, inside its band.
        int next = 0;
        for (const CPrintPage& page : pages) {
            // Each page must begin at the row after the previous page's last one, which rules out
            // gaps and repeats; the check after the loop makes sure no row is left over.
            EXPECT_EQ(page.firstRow, next);
            next += page.rowCount;
            for (int i = page.firstRow; i < page.firstRow + page.rowCount; ++i) {
                EXPECT_LE(rows[static_cast<std::size_t>(i)].top, page.top);
                // A row higher than the page cannot end inside it, so only its top is checked.
                if (rows[static_cast<std::size_t>(i)].top - rows[static_cast<std::size_t>(i)].bottom <= c.pageHeight) {
                    EXPECT_GE(rows[static_cast<std::size_t>(i)].bottom, page.bottom);
                }
            }
        }
        EXPECT_EQ(next, static_cast<int>(rows.size()));
    }
}

TEST(PrintLayout, MergeRowsJoinsOverlapsAndSorts)
{
    // Out of order, one inside another, one empty.
    const std::vector<CPrintRow> rows = {{-300, -600}, {0, -300}, {-350, -400}, {-700, -700}, {-600, -900}};
    // The empty row and the one inside {-300, -600} disappear. Rows that merely touch, such as at
    // -300, stay separate; otherwise neighbouring rows could not be told apart for page breaks.
    EXPECT_EQ(CPrintLayout::MergeRows(rows), (std::vector<CPrintRow>{{0, -300}, {-300, -600}, {-600, -900}}));
    EXPECT_EQ(CPrintLayout::MergeRows({{0, -400}, {-100, -500}}), (std::vector<CPrintRow>{{0, -500}}));
}

TEST(PrintLayout, RowsFollowTheGroupMode)
{
    // Three analog channels (two currents, one voltage) and two status channels.
    std::string cfg = "S,D\n5,3A,2D\n";
    // The counts 5, 3A and 2D match the five channel lines. Two channels in A and one in V give
    // the second half of the test two diagrams.
    for (const char* line : {"1,I-A,A,,A,1,0,0,-9,9", "2,I-B,B,,A,1,0,0,-9,9", "3,V-A,A,,V,1,0,0,-9,9", "1,T1,,,0",
                             "2,T2,,,0", "50", "1", "1000,10", "01/01/2000,00:00:00", "01/01/2000,00:00:00", "ASCII"})
        cfg += std::string(line) + "\n";
    CGraphObj graph;
    CComtradeAssay& r = graph.m_record;
    ASSERT_EQ(LoadConfigText(r, cfg), 0);
    CRecordLayout layout(r);
    const int client = 4000;
    layout.CalcDefaultExtent(client, 0);
    layout.PlaceObjects(client, r.m_nTotalWidth, r.m_nTotalHeight, true);
    // One row per channel: trigger window 200, analog 300 each, status 40 each.
    EXPECT_EQ(CPrintLayout::Rows(r), Stack({200, 300, 300, 300, 40, 40}));
    // 200 + 300 + 300 = 800 fits, another 300 would make 1100, so the third analog row and both
    // status rows go to a second page.
    EXPECT_EQ(CPrintLayout::Paginate(CPrintLayout::Rows(r), 1000).size(), 2U);

    // Group mode 1: the shared diagrams are the rows, the status rows stay apart.
    r.m_nGroupMode = 1;
    layout.CalcDefaultExtent(client, 2);
    layout.ResetLayout(client, 2);
    EXPECT_EQ(CPrintLayout::Rows(r), Stack({200, 400, 400, 40, 40}));
    const std::vector<CPrintPage> pages = CPrintLayout::Paginate(CPrintLayout::Rows(r), 1000);
    // 200 + 400 + 400 fills the first page exactly, and the two status rows take the 80 units
    // after it.
    EXPECT_EQ(pages, (std::vector<CPrintPage>{{0, -1000, 0, 3}, {-1000, -1080, 3, 2}}));
}
