/*
 * Keeps a grid with columns and rows counted from 1 and a heading row 0 on top of Qt's table,
 * whose cells count from 0. Texts, column widths and joined blocks are held in members of its own,
 * and the table's pixels and spans are worked out from them again when the size, the font or the
 * viewport changes. FitColumns chooses the pixel unit, ApplyFontSizes sets rows and headings for
 * it, and ApplyColWidths turns the widths into pixels. Copying reads the kept texts, not the
 * table's items.
 */
#include "shell/SpreadSheet.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace {

QColor ToQColor(COLORREF colour)
{
    // The channels are taken out one by one because a COLORREF has red in its low byte, where Qt's
    // packed colours have blue.
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

}  // namespace

CSpreadSheet::CSpreadSheet(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The heading row's texts exist even while the grid has no rows; m_arrTexts holds m_nRows + 1
    // entries throughout.
    m_arrTexts.resize(1);
    ApplyFontSizes();
}

int CSpreadSheet::FontCharWidth() const
{
    // Wider than a digit: headings such as "1st(Fundamental Wave)" have to fit their 15.
    return static_cast<int>(std::lround(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 1.5));
}

double CSpreadSheet::CharWidth() const
{
    return m_dFitUnit > 0 ? m_dFitUnit : FontCharWidth();
}

void CSpreadSheet::SetFitsWidth(bool fits)
{
    m_bFitsWidth = fits;
    FitColumns();
}

void CSpreadSheet::FitColumns()
{
    // Widths are summed in character units, so the result does not depend on the unit now in use.
    double units = 0;
    for (int col = 1; col <= m_nCols; ++col)
        units += GetColWidth(col);
    const double font = FontCharWidth();
    double unit = 0;
    if (m_bFitsWidth && units > 0 && viewport()->width() < units * font) {
        const double least = font * kMinUnitShare;
        // Rounded down to hundredths. Three columns of 8 units at 11 pixels need 264; in a
        // viewport of 200 the unit becomes 200 / 24, cut to 8.33, and is not let below 5.5.
        unit = std::max(least, std::floor(viewport()->width() / units * 100) / 100);
        // Each column's pixels are rounded: step down until their sum fits too.
        const auto pixels = [this](double u) {
            int sum = 0;
            for (int col = 1; col <= m_nCols; ++col)
                sum += static_cast<int>(std::lround(GetColWidth(col) * u));
            return sum;
        };
        // In that example 8 x 8.33 rounds to 67 pixels a column, 201 in all; at 8.31 it is 66 and
        // 198, which fits. At the least unit the columns may stay wider than the viewport, and the
        // grid scrolls.
        while (unit - 0.01 >= least && pixels(unit) > viewport()->width())
            unit -= 0.01;
    }
    // Stops here when nothing changed, so that a resize which leaves the unit alone does not lay
    // out the whole grid again.
    if (unit == m_dFitUnit)
        return;
    m_dFitUnit = unit;
    ApplyFontSizes();
}

void CSpreadSheet::SetMaxCols(int cols)
{
    cols = std::max(cols, 0);
    const int before = m_nCols;
    m_nCols = cols;
    setColumnCount(cols);
    for (std::vector<std::string>& row : m_arrTexts)
        row.resize(static_cast<size_t>(cols));
    // A heading not yet written shows nothing rather than the column's number.
    for (int col = before + 1; col <= cols; ++col)
        setHorizontalHeaderItem(col - 1, new QTableWidgetItem(QString()));
    std::erase_if(m_mapWidths, [cols](const auto& width) { return width.first > cols; });
    // A block at column 5, 3 wide, becomes 2 wide in a grid of 6 columns. With 4 columns it gets
    // 0, and ApplySpans drops it.
    for (CSpan& span : m_arrSpans)
        span.m_nCols = std::min(span.m_nCols, cols - span.m_nCol + 1);
    ApplySpans();
    ApplyFontSizes();
}

void CSpreadSheet::SetMaxRows(int rows)
{
    rows = std::max(rows, 0);
    m_nRows = rows;
    setRowCount(rows);
    // One more than the rows, for the headings. Rows that stay keep their texts; new ones start
    // with an empty text per column.
    m_arrTexts.resize(static_cast<size_t>(rows) + 1, std::vector<std::string>(static_cast<size_t>(m_nCols)));
    for (CSpan& span : m_arrSpans)
        span.m_nRows = std::min(span.m_nRows, rows - span.m_nRow + 1);
    ApplySpans();
}

QTableWidgetItem* CSpreadSheet::Item(int col, int row)
{
    if (!Contains(col, row))
        return nullptr;
    // Heading items belong to the header, not to the cells, so row 0 takes its own path. The table
    // owns the items made here.
    if (row == 0) {
        QTableWidgetItem* heading = horizontalHeaderItem(col - 1);
        if (heading == nullptr) {
            heading = new QTableWidgetItem;
            setHorizontalHeaderItem(col - 1, heading);
        }
        return heading;
    }
    QTableWidgetItem* cell = item(row - 1, col - 1);
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row - 1, col - 1, cell);
    }
    return cell;
}

void CSpreadSheet::SetText(int col, int row, const std::string& text)
{
    if (!Contains(col, row))
        return;
    std::string& old = m_arrTexts[static_cast<size_t>(row)][static_cast<size_t>(col - 1)];
    // Compared with the kept text, so an unchanged cell costs no conversion and no repaint.
    if (old == text)
        return;
    old = text;
    Item(col, row)->setText(QString::fromStdString(text));
}

std::string CSpreadSheet::GetText(int col, int row) const
{
    if (!Contains(col, row))
        return std::string();
    return m_arrTexts[static_cast<size_t>(row)][static_cast<size_t>(col - 1)];
}

void CSpreadSheet::SetToolTip(int col, int row, const std::string& text)
{
    if (!Contains(col, row))
        return;
    const QString tip = QString::fromStdString(text);
    QTableWidgetItem* cell = Item(col, row);
    if (cell->toolTip() != tip)
        cell->setToolTip(tip);
}

void CSpreadSheet::SetForeColor(int col, int row, COLORREF colour)
{
    if (QTableWidgetItem* cell = Item(col, row))
        cell->setForeground(ToQColor(colour));
}

void CSpreadSheet::SetBackColor(int col, int row, COLORREF colour)
{
    if (QTableWidgetItem* cell = Item(col, row))
        cell->setBackground(ToQColor(colour));
}

void CSpreadSheet::AddCellSpan(int col, int row, int cols, int rows)
{
    // Contains also admits row 0, so the heading row is turned away separately.
    if (!Contains(col, row) || row < 1 || cols < 1 || rows < 1)
        return;
    const CSpan span{col, row, std::min(cols, m_nCols - col + 1), std::min(rows, m_nRows - row + 1)};
    // The table refuses a block over another; the older one goes.
    std::erase_if(m_arrSpans, [&](const CSpan& other) {
        // The ends are exclusive: a block at column 2, 2 wide, ends before 4, so one that starts
        // at column 4 does not overlap it.
        const bool overlap = span.m_nCol < other.m_nCol + other.m_nCols && other.m_nCol < span.m_nCol + span.m_nCols &&
                             span.m_nRow < other.m_nRow + other.m_nRows && other.m_nRow < span.m_nRow + span.m_nRows;
        if (overlap) {
            // A span of 1 x 1 parts the cells again, and the first cell loses the top alignment it
            // was given when joined.
            setSpan(other.m_nRow - 1, other.m_nCol - 1, 1, 1);
            if (QTableWidgetItem* first = item(other.m_nRow - 1, other.m_nCol - 1))
                first->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return overlap;
    });
    // A request for a single cell has by now parted whatever covered it, and there is nothing to
    // join.
    if (span.m_nCols * span.m_nRows < 2)
        return;
    m_arrSpans.push_back(span);
    setSpan(span.m_nRow - 1, span.m_nCol - 1, span.m_nRows, span.m_nCols);
    // A pane shows a few rows of a tall block; its text at the top stays in sight.
    Item(span.m_nCol, span.m_nRow)->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void CSpreadSheet::ApplySpans()
{
    std::erase_if(m_arrSpans, [this](const CSpan& span) {
        const bool gone = span.m_nCols < 1 || span.m_nRows < 1 || span.m_nCols * span.m_nRows < 2;
        // A block shrunk to one cell gets its normal alignment back; one cut to nothing has its
        // first cell outside the grid.
        if (gone && span.m_nCols >= 1 && span.m_nRows >= 1)
            if (QTableWidgetItem* first = item(span.m_nRow - 1, span.m_nCol - 1))
                first->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return gone;
    });
    // The table still holds the spans at their old sizes, so they are cleared before the remaining
    // ones are set.
    clearSpans();
    for (const CSpan& span : m_arrSpans)
        setSpan(span.m_nRow - 1, span.m_nCol - 1, span.m_nRows, span.m_nCols);
}

QSize CSpreadSheet::GetCellSpan(int col, int row) const
{
    for (const CSpan& span : m_arrSpans)
        if (span.m_nCol == col && span.m_nRow == row)
            return QSize(span.m_nCols, span.m_nRows);
    return QSize(1, 1);
}

void CSpreadSheet::SetColWidth(int col, double width)
{
    if (col < 1 || col > m_nCols)
        return;
    // The width is kept in character units, from which the pixels can be worked out again for
    // another font or unit. FitColumns follows because the sum of the widths has changed.
    m_mapWidths[col] = width;
    setColumnWidth(col - 1, static_cast<int>(std::lround(width * CharWidth())));
    FitColumns();
}

double CSpreadSheet::GetColWidth(int col) const
{
    const auto it = m_mapWidths.find(col);
    return it == m_mapWidths.end() ? kDefaultColWidth : it->second;
}

void CSpreadSheet::ApplyFontSizes()
{
    // Rows as a spreadsheet has them, a line of text and a little room; the style's own are far taller.
    verticalHeader()->setMinimumSectionSize(1);
    // The minimum is lowered first, or the header would hold the rows at the style's own least
    // height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);
    // Narrowed headings take two lines, each word on one where it fits.
    QHeaderView* headings = horizontalHeader();
    headings->setDefaultAlignment(m_dFitUnit > 0 ? Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap)
                                                 : Qt::Alignment(Qt::AlignCenter));
    headings->setMinimumHeight(m_dFitUnit > 0 ? 2 * headings->fontMetrics().height() + kRowPadding : 0);
    ApplyColWidths();
}

void CSpreadSheet::ApplyColWidths()
{
    // The default first: it resizes every column.
    horizontalHeader()->setDefaultSectionSize(static_cast<int>(std::lround(kDefaultColWidth * CharWidth())));
    for (const auto& [col, width] : m_mapWidths)
        setColumnWidth(col - 1, static_cast<int>(std::lround(width * CharWidth())));
}

QString CSpreadSheet::SelectedText() const
{
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty())
        return QString();
    // Start values beyond the opposite edges, so that the first selected cell sets all four. The
    // indexes count from 0, hence the + 1.
    int top = m_nRows;
    int bottom = 0;
    int left = m_nCols;
    int right = 0;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row() + 1);
        bottom = std::max(bottom, index.row() + 1);
        left = std::min(left, index.column() + 1);
        right = std::max(right, index.column() + 1);
    }
    // The heading row of the columns first, so that what is pasted says what each column is.
    QStringList headings;
    for (int col = left; col <= right; ++col)
        headings.append(QString::fromStdString(GetText(col, 0)));
    QStringList lines{headings.join(QLatin1Char('\t'))};
    for (int row = top; row <= bottom; ++row) {
        QStringList fields;
        for (int col = left; col <= right; ++col) {
            // With cells (1, 1) and (3, 2) selected, three lines of three fields result: the
            // headings, then a text with two empty fields after it, then two empty fields with a
            // text after them.
            const bool shown = selectionModel()->isSelected(model()->index(row - 1, col - 1));
            fields.append(shown ? QString::fromStdString(GetText(col, row)) : QString());
        }
        lines.append(fields.join(QLatin1Char('\t')));
    }
    return lines.join(QLatin1Char('\n'));
}

void CSpreadSheet::copy()
{
    // A pane's own text wins even when no cell is selected. Without one, an empty selection leaves
    // the clipboard as it is.
    if (m_fnCopyText) {
        QApplication::clipboard()->setText(m_fnCopyText());
        return;
    }
    if (!selectedIndexes().isEmpty())
        QApplication::clipboard()->setText(SelectedText());
}

bool CSpreadSheet::event(QEvent* event)
{
    // The grid's own copy goes before the window's Copy command with the same keys.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // Accepting the override makes Qt send the keys as an ordinary key press, which
        // keyPressEvent turns into copy, instead of firing the shortcut.
        event->accept();
        return true;
    }
    return QTableWidget::event(event);
}

void CSpreadSheet::keyPressEvent(QKeyEvent* event)
{
    // The table alone would copy the current cell only.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void CSpreadSheet::changeEvent(QEvent* event)
{
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Needed besides FitColumns, which returns early when the unit stays the same, as it does
        // at 0 in a grid that is not narrowed.
        ApplyFontSizes();
        FitColumns();
    }
}

bool CSpreadSheet::viewportEvent(QEvent* event)
{
    // The viewport's own size: the row numbers and the scroll bars have taken theirs.
    const bool handled = QTableWidget::viewportEvent(event);
    // After the base class has handled the event, so that the unit is worked out for the
    // viewport's new width.
    if (event->type() == QEvent::Resize)
        FitColumns();
    return handled;
}
