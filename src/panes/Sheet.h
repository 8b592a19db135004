#pragma once

#include "platform/Colour.h"

#include <string>

// The grid operations the tabular panes use. Columns and rows count from 1; row 0 holds the column
// headings. Texts are UTF-8. The grid widget implements it for the screen, CGridContent records it
// for tests and the command-line tool.
class CSheet {
public:
    virtual ~CSheet() = default;

    virtual void SetMaxCols(int cols) = 0;
    virtual void SetMaxRows(int rows) = 0;
    virtual int GetMaxCols() const = 0;
    virtual int GetMaxRows() const = 0;
    // One cell's text; setting the text a cell already has changes nothing.
    virtual void SetText(int col, int row, const std::string& text) = 0;
    virtual std::string GetText(int col, int row) const = 0;
    // The text shown while the pointer rests on the cell; empty for none.
    virtual void SetToolTip(int col, int row, const std::string& text) = 0;
    virtual void SetForeColor(int col, int row, COLORREF colour) = 0;
    virtual void SetBackColor(int col, int row, COLORREF colour) = 0;
    // Joins the block starting at (col, row) into one cell.
    virtual void AddCellSpan(int col, int row, int cols, int rows) = 0;
    // In character widths of the grid's font.
    virtual void SetColWidth(int col, double width) = 0;
    // Whether puts into the row are kept: a sheet that holds a band of rows at a time lets a build skip
    // formatting the texts of the others.
    virtual bool HoldsRow(int /*row*/) const { return true; }

    // The whole grid from the heading row down, its cells tab-separated, one line a row: what a copy of
    // a pane gives.
    std::string TabSeparatedText() const
    {
        std::string text;
        for (int row = 0; row <= GetMaxRows(); ++row) {
            for (int col = 1; col <= GetMaxCols(); ++col)
                text += (col > 1 ? "\t" : "") + GetText(col, row);
            text += "\n";
        }
        return text;
    }
};
