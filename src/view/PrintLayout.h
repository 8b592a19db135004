#pragma once

#include <vector>

class CComtradeAssay;

// One printed row: document y of its top and bottom edges (y grows upward, so top > bottom).
struct CPrintRow {
    int top = 0;
    int bottom = 0;
    bool operator==(const CPrintRow&) const = default;
};

// The rows one page holds, and the document band it shows: from top down to bottom.
struct CPrintPage {
    int top = 0;
    int bottom = 0;
    int firstRow = 0;
    int rowCount = 0;
    bool operator==(const CPrintPage&) const = default;
};

// Which rows go on which page when the rows are printed at their physical size, without scaling:
// page breaks fall only between rows, so no row is cut in two unless it alone is taller than a page.
class CPrintLayout {
public:
    // The rows of the record as the layout stacks them, top first: the label rectangles of the
    // channel rows (group mode 1: of the shared diagrams, and the status rows of the digital group).
    static std::vector<CPrintRow> Rows(const CComtradeAssay& record);
    // Rectangles that overlap or touch from inside become one row; sorted top first, empty ones dropped.
    static std::vector<CPrintRow> MergeRows(std::vector<CPrintRow> rows);
    // The pages for a printable height in logical units. The first page starts at the document's top
    // (y 0); every later page starts at the top of its first row. No rows: one empty page.
    static std::vector<CPrintPage> Paginate(const std::vector<CPrintRow>& rows, int pageHeight);
};
