#pragma once

#include "panes/Sheet.h"

#include <QTableWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The grid of the tabular panes, over Qt's table. Row 0 is the heading row above the cells; the cells
// are read only, and the selected ones copy to the clipboard as tab-separated text, one line per row.
// Widths count in character widths of the grid's font (CharWidth pixels each), kept across font changes.
// A grid that fits its width narrows that unit so that every column is in view, down to half of it, and
// its headings then wrap onto two lines.
class CSpreadSheet : public QTableWidget, public CSheet {
    Q_OBJECT
public:
    // Columns that no pane sizes get this many character widths.
    static constexpr double kDefaultColWidth = 8;
    // Pixels a row has beyond the font's line height.
    static constexpr int kRowPadding = 8;
    // The narrowest unit of a grid that fits its width, as a share of the font's own.
    static constexpr double kMinUnitShare = 0.5;

    explicit CSpreadSheet(QWidget* parent = nullptr);

    void SetMaxCols(int cols) override;
    void SetMaxRows(int rows) override;
    int GetMaxCols() const override { return m_nCols; }
    int GetMaxRows() const override { return m_nRows; }
    // A text the cell already has is not put again: a refresh repaints only the cells that changed.
    void SetText(int col, int row, const std::string& text) override;
    std::string GetText(int col, int row) const override;
    void SetToolTip(int col, int row, const std::string& text) override;
    void SetForeColor(int col, int row, COLORREF colour) override;
    void SetBackColor(int col, int row, COLORREF colour) override;
    // A block that overlaps joined ones replaces them; it is cut at the grid's edges. The heading row
    // is never joined.
    void AddCellSpan(int col, int row, int cols, int rows) override;
    void SetColWidth(int col, double width) override;

    bool Contains(int col, int row) const { return col >= 1 && col <= m_nCols && row >= 0 && row <= m_nRows; }
    // One character width in pixels: the unit of SetColWidth; narrower while the grid fits its width.
    double CharWidth() const;
    // The unit the grid's font gives.
    int FontCharWidth() const;
    // The columns follow the grid's width: as wide as set while they fit, else narrowed to fit.
    void SetFitsWidth(bool fits);
    // The unit that puts every column in the viewport, within its limits; applied at once.
    void FitColumns();
    // The width a column was given, in character widths.
    double GetColWidth(int col) const;
    // The joined block whose first cell is (col, row): its size, or 1 x 1.
    QSize GetCellSpan(int col, int row) const;
    // The rows and columns of every selected cell, the block from the first to the last of them; a cell
    // in the block that is not selected gives an empty field; the block's columns' headings come first.
    QString SelectedText() const;
    // What Copy puts on the clipboard instead of the selected cells, for a pane that copies its own way.
    void SetCopyText(std::function<QString()> text) { m_fnCopyText = std::move(text); }

public slots:
    // Ctrl+C, Ctrl+Insert, and the Edit menu's Copy while the grid has the focus.
    void copy();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct CSpan {
        int m_nCol = 0;
        int m_nRow = 0;
        int m_nCols = 0;
        int m_nRows = 0;
    };
    // The cell's item, made when first needed; null outside the grid.
    QTableWidgetItem* Item(int col, int row);
    void ApplyFontSizes();
    void ApplyColWidths();
    void ApplySpans();

    int m_nCols = 0;
    int m_nRows = 0;
    // The texts as put, by row from 0 and column from 1, to compare a new text with.
    std::vector<std::vector<std::string>> m_arrTexts;
    std::map<int, double> m_mapWidths;
    bool m_bFitsWidth = false;
    // The unit while the columns are narrowed to fit, else 0.
    double m_dFitUnit = 0;
    std::vector<CSpan> m_arrSpans;
    std::function<QString()> m_fnCopyText;
};
