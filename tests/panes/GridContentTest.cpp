#include "panes/GridContent.h"

#include <gtest/gtest.h>

TEST(GridContent, HoldsCellsOnlyInsideItsCountsAndSkipsUnchangedTexts)
{
    CGridContent grid;
    grid.SetText(1, 1, "before the counts");
    EXPECT_EQ(grid.GetText(1, 1), "");

    grid.SetMaxCols(3);
    grid.SetMaxRows(2);
    struct Case {
        int col;
        int row;
        bool inside;
    };
    const Case cases[] = {{1, 0, true}, {3, 2, true}, {0, 1, false}, {4, 1, false}, {1, 3, false}, {2, -1, false}};
    for (const Case& c : cases) {
        grid.ClearWrites();
        grid.SetText(c.col, c.row, "x");
        grid.SetForeColor(c.col, c.row, RGB(1, 2, 3));
        EXPECT_EQ(grid.GetText(c.col, c.row), c.inside ? "x" : "") << c.col << "," << c.row;
        EXPECT_EQ(grid.GetForeColor(c.col, c.row).has_value(), c.inside) << c.col << "," << c.row;
        ASSERT_EQ(grid.GetWrites().size(), 1u);
        EXPECT_EQ(grid.GetWrites()[0].m_bChanged, c.inside);
        EXPECT_EQ(grid.GetLayoutCalls(), 1);
    }

    // The same text again is no change; another one is.
    grid.ClearWrites();
    grid.SetText(3, 2, "x");
    grid.SetText(3, 2, "y");
    ASSERT_EQ(grid.GetWrites().size(), 2u);
    EXPECT_FALSE(grid.GetWrites()[0].m_bChanged);
    EXPECT_TRUE(grid.GetWrites()[1].m_bChanged);
    EXPECT_EQ(grid.GetLayoutCalls(), 0);

    // Shrinking drops what lies beyond; growing again does not bring it back.
    grid.SetColWidth(3, 13);
    grid.SetMaxCols(2);
    grid.SetMaxRows(1);
    grid.SetMaxCols(3);
    grid.SetMaxRows(2);
    EXPECT_EQ(grid.GetText(3, 2), "");
    EXPECT_FALSE(grid.GetColWidth(3).has_value());
    EXPECT_EQ(grid.GetText(1, 0), "x");
    EXPECT_EQ(grid.GetCells().size(), 1u);
}

TEST(GridContent, SpansReplaceOverlapsAndStopAtTheEdges)
{
    CGridContent grid;
    grid.SetMaxCols(4);
    grid.SetMaxRows(6);
    grid.AddCellSpan(1, 1, 1, 3);
    grid.AddCellSpan(2, 1, 1, 1);  // one cell joins nothing
    grid.AddCellSpan(3, 0, 2, 1);  // nor does the heading row
    grid.AddCellSpan(3, 2, 0, 4);
    EXPECT_EQ(grid.GetSpans().size(), 1u);
    ASSERT_NE(grid.FindSpan(1, 3), nullptr);
    EXPECT_EQ(grid.FindSpan(1, 3)->m_nRow, 1);
    EXPECT_EQ(grid.FindSpan(1, 4), nullptr);

    // A block beyond the edges joins nothing; an overlapping block replaces the earlier one.
    grid.AddCellSpan(3, 4, 2, 4);
    grid.AddCellSpan(3, 4, 3, 3);
    EXPECT_EQ(grid.GetSpans().size(), 1u);
    grid.AddCellSpan(3, 4, 2, 3);
    ASSERT_NE(grid.FindSpan(4, 6), nullptr);
    EXPECT_EQ(grid.FindSpan(4, 6)->m_nCols, 2);
    EXPECT_EQ(grid.FindSpan(4, 6)->m_nRows, 3);
    grid.AddCellSpan(1, 3, 3, 2);
    EXPECT_EQ(grid.GetSpans().size(), 1u);
    EXPECT_EQ(grid.FindSpan(1, 1), nullptr);
    EXPECT_EQ(grid.FindSpan(4, 6), nullptr);
    ASSERT_NE(grid.FindSpan(3, 4), nullptr);

    // Fewer rows cut a block; one that keeps a single cell is gone.
    grid.SetMaxRows(3);
    EXPECT_EQ(grid.FindSpan(1, 3)->m_nRows, 1);
    grid.SetMaxCols(1);
    EXPECT_TRUE(grid.GetSpans().empty());
}

// A grid that holds a band of rows keeps the texts and colours of those rows alone, and the counts and
// blocks of the whole.
TEST(GridContent, HoldsOnlyTheRowsOfItsBand)
{
    CGridContent grid;
    grid.HoldRows(3, 4);
    grid.SetMaxCols(2);
    grid.SetMaxRows(6);
    for (int row = 0; row <= 6; ++row) {
        grid.SetText(1, row, "r" + std::to_string(row));
        grid.SetForeColor(2, row, RGB(row, 0, 0));
    }
    grid.AddCellSpan(1, 1, 1, 5);
    EXPECT_EQ(grid.GetMaxRows(), 6);
    EXPECT_EQ(grid.GetSpans().size(), 1u);
    for (int row = 0; row <= 6; ++row) {
        const bool held = row == 3 || row == 4;
        EXPECT_EQ(grid.HoldsRow(row), held) << row;
        EXPECT_EQ(grid.GetText(1, row), held ? "r" + std::to_string(row) : "") << row;
        EXPECT_EQ(grid.GetForeColor(2, row).has_value(), held) << row;
    }
    EXPECT_EQ(grid.GetCells().size(), 4u);
    EXPECT_EQ(grid.GetWrites().size(), 2u);
}
