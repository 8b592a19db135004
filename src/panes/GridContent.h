#pragma once

#include "panes/Sheet.h"

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A grid that only records what is put into it: the cells' texts and colours, the joined blocks, the
// column widths and the counts, for tests and the command-line tool. Like the grid widget it holds
// cells only inside its rows (0 to GetMaxRows) and columns (1 to GetMaxCols); a put outside them
// changes nothing, and shrinking the counts drops what lies beyond.
class CGridContent : public CSheet {
public:
    struct CCell {
        std::string m_strText;
        std::string m_strToolTip;
        std::optional<COLORREF> m_crFore;  // unset: the grid's default
        std::optional<COLORREF> m_crBack;
    };
    struct CSpan {
        int m_nCol = 0;
        int m_nRow = 0;
        int m_nCols = 0;
        int m_nRows = 0;
        bool Covers(int col, int row) const
        {
            return col >= m_nCol && col < m_nCol + m_nCols && row >= m_nRow && row < m_nRow + m_nRows;
        }
    };
    // One SetText call as it came, inside the grid or not.
    struct CWrite {
        int m_nCol = 0;
        int m_nRow = 0;
        bool m_bChanged = false;
    };

    void SetMaxCols(int cols) override;
    void SetMaxRows(int rows) override;
    int GetMaxCols() const override { return m_nCols; }
    int GetMaxRows() const override { return m_nRows; }
    void SetText(int col, int row, const std::string& text) override;
    std::string GetText(int col, int row) const override;
    void SetToolTip(int col, int row, const std::string& text) override;
    std::string GetToolTip(int col, int row) const;
    void SetForeColor(int col, int row, COLORREF colour) override;
    void SetBackColor(int col, int row, COLORREF colour) override;
    // A block that overlaps earlier ones replaces them. A single cell, an empty block, one in the heading
    // row and one that reaches beyond the last row or column join nothing.
    void AddCellSpan(int col, int row, int cols, int rows) override;
    void SetColWidth(int col, double width) override;

    // From now on only rows first to last keep what is put into them, texts, tool tips and colours (a put
    // elsewhere is not even noted as a write); the counts, blocks and widths are kept as before. By
    // default every row is held.
    void HoldRows(int first, int last);
    bool HoldsRow(int row) const override { return row >= m_nFirstHeld && row <= m_nLastHeld; }

    bool Contains(int col, int row) const { return col >= 1 && col <= m_nCols && row >= 0 && row <= m_nRows; }
    // Null when nothing was put into the cell.
    const CCell* FindCell(int col, int row) const;
    std::optional<COLORREF> GetForeColor(int col, int row) const;
    std::optional<COLORREF> GetBackColor(int col, int row) const;
    // The joined block that covers the cell, or null.
    const CSpan* FindSpan(int col, int row) const;
    const std::vector<CSpan>& GetSpans() const { return m_arrSpans; }
    // Unset: the grid's default width.
    std::optional<double> GetColWidth(int col) const;
    // Every cell that was put into, keyed by (row, column), so that a walk goes row by row.
    const std::map<std::pair<int, int>, CCell>& GetCells() const { return m_mapCells; }

    // SetText calls since the last ClearWrites, in order.
    const std::vector<CWrite>& GetWrites() const { return m_arrWrites; }
    // Calls of everything but SetText and SetToolTip (counts, colours, spans, widths) since the last
    // ClearWrites: a refresh that only rewrites texts leaves it at 0.
    int GetLayoutCalls() const { return m_nLayoutCalls; }
    void ClearWrites();

private:
    CCell* Cell(int col, int row);

    int m_nCols = 0;
    int m_nRows = 0;
    std::map<std::pair<int, int>, CCell> m_mapCells;
    std::vector<CSpan> m_arrSpans;
    std::map<int, double> m_mapWidths;
    std::vector<CWrite> m_arrWrites;
    int m_nLayoutCalls = 0;
    int m_nFirstHeld = std::numeric_limits<int>::min();
    int m_nLastHeld = std::numeric_limits<int>::max();
};
