#include "panes/GridContent.h"

#include <algorithm>

namespace {

bool Overlap(const CGridContent::CSpan& a, const CGridContent::CSpan& b)
{
    // The ends are exclusive, so blocks that only touch do not overlap: one over columns 1 and 2
    // leaves column 3 free for the next.
    return a.m_nCol < b.m_nCol + b.m_nCols && b.m_nCol < a.m_nCol + a.m_nCols && a.m_nRow < b.m_nRow + b.m_nRows &&
           b.m_nRow < a.m_nRow + a.m_nRows;
}

}  // namespace

void CGridContent::SetMaxCols(int cols)
{
    ++m_nLayoutCalls;
    m_nCols = std::max(cols, 0);
    // The key is (row, column), so its second part is the column.
    std::erase_if(m_mapCells, [this](const auto& cell) { return cell.first.second > m_nCols; });
    std::erase_if(m_mapWidths, [this](const auto& width) { return width.first > m_nCols; });
    // Blocks are cut to the new width: one of three columns from column 4 keeps two when the grid
    // shrinks to five. A block that starts beyond the edge ends up below one column and is
    // dropped, as is one cut down to a single cell.
    for (CSpan& span : m_arrSpans)
        span.m_nCols = std::min(span.m_nCols, m_nCols - span.m_nCol + 1);
    std::erase_if(m_arrSpans, [](const CSpan& span) { return span.m_nCols < 1 || span.m_nCols * span.m_nRows < 2; });
}

void CGridContent::SetMaxRows(int rows)
{
    ++m_nLayoutCalls;
    m_nRows = std::max(rows, 0);
    std::erase_if(m_mapCells, [this](const auto& cell) { return cell.first.first > m_nRows; });
    for (CSpan& span : m_arrSpans)
        span.m_nRows = std::min(span.m_nRows, m_nRows - span.m_nRow + 1);
    std::erase_if(m_arrSpans, [](const CSpan& span) { return span.m_nRows < 1 || span.m_nCols * span.m_nRows < 2; });
}

CGridContent::CCell* CGridContent::Cell(int col, int row)
{
    return Contains(col, row) && HoldsRow(row) ? &m_mapCells[{row, col}] : nullptr;
}

void CGridContent::HoldRows(int first, int last)
{
    m_nFirstHeld = first;
    m_nLastHeld = last;
}

void CGridContent::SetText(int col, int row, const std::string& text)
{
    if (!HoldsRow(row))
        return;
    CWrite write{col, row, false};
    if (Contains(col, row)) {
        const auto it = m_mapCells.find({row, col});
        const std::string& old = it == m_mapCells.end() ? std::string() : it->second.m_strText;
        if (old != text) {
            Cell(col, row)->m_strText = text;
            write.m_bChanged = true;
        }
    }
    m_arrWrites.push_back(write);
}

std::string CGridContent::GetText(int col, int row) const
{
    const CCell* cell = FindCell(col, row);
    return cell == nullptr ? std::string() : cell->m_strText;
}

void CGridContent::SetToolTip(int col, int row, const std::string& text)
{
    if (CCell* cell = Cell(col, row))
        cell->m_strToolTip = text;
}

std::string CGridContent::GetToolTip(int col, int row) const
{
    const CCell* cell = FindCell(col, row);
    return cell == nullptr ? std::string() : cell->m_strToolTip;
}

void CGridContent::SetForeColor(int col, int row, COLORREF colour)
{
    ++m_nLayoutCalls;
    if (CCell* cell = Cell(col, row))
        cell->m_crFore = colour;
}

void CGridContent::SetBackColor(int col, int row, COLORREF colour)
{
    ++m_nLayoutCalls;
    if (CCell* cell = Cell(col, row))
        cell->m_crBack = colour;
}

void CGridContent::AddCellSpan(int col, int row, int cols, int rows)
{
    ++m_nLayoutCalls;
    // Kept only when it lies wholly inside the grid below the headings, so that a block asked for
    // beyond the last row or column shows as missing rather than as cut.
    if (col < 1 || row < 1 || cols < 1 || rows < 1 || cols * rows < 2 || col + cols - 1 > m_nCols ||
        row + rows - 1 > m_nRows)
        return;
    const CSpan span{col, row, cols, rows};
    // Earlier blocks go only after the new one has passed the checks, so a refused block removes
    // nothing.
    std::erase_if(m_arrSpans, [&span](const CSpan& other) { return Overlap(span, other); });
    m_arrSpans.push_back(span);
}

void CGridContent::SetColWidth(int col, double width)
{
    ++m_nLayoutCalls;
    if (col >= 1 && col <= m_nCols)
        m_mapWidths[col] = width;
}

const CGridContent::CCell* CGridContent::FindCell(int col, int row) const
{
    const auto it = m_mapCells.find({row, col});
    return it == m_mapCells.end() ? nullptr : &it->second;
}

std::optional<COLORREF> CGridContent::GetForeColor(int col, int row) const
{
    const CCell* cell = FindCell(col, row);
    // No value means either that the cell does not exist or that it has no colour of its own.
    return cell == nullptr ? std::nullopt : cell->m_crFore;
}

std::optional<COLORREF> CGridContent::GetBackColor(int col, int row) const
{
    const CCell* cell = FindCell(col, row);
    return cell == nullptr ? std::nullopt : cell->m_crBack;
}

const CGridContent::CSpan* CGridContent::FindSpan(int col, int row) const
{
    // Blocks in the list never overlap, so the first match is the only one. The pointer leads into
    // the list and does not outlast a change to it.
    for (const CSpan& span : m_arrSpans)
        if (span.Covers(col, row))
            return &span;
    return nullptr;
}

std::optional<double> CGridContent::GetColWidth(int col) const
{
    const auto it = m_mapWidths.find(col);
    return it == m_mapWidths.end() ? std::nullopt : std::optional<double>(it->second);
}

void CGridContent::ClearWrites()
{
    // Only the log and the counter are reset; cells, blocks and widths stay.
    m_arrWrites.clear();
    m_nLayoutCalls = 0;
}
