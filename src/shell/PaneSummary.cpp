/*
 * Fills a table with the document's summary, again on each power system change, and moves cursor 1
 * of the enclosing frame's active view when an event's row is clicked.
 */
#include "shell/PaneSummary.h"

#include "shell/ChildFrame.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/SpreadSheet.h"

CPaneSummary::CPaneSummary(COndalisDoc* document, QWidget* parent) : CSheetPane(document, parent), m_grid(*Sheet())
{
    setObjectName(QStringLiteral("PaneSummary"));
    Sheet()->SetCopyText([this] { return QString::fromStdString(m_grid.CopyText()); });
    // The widget's rows start below the heading row, which is the sheet's row 0.
    connect(Sheet(), &QTableWidget::cellClicked, this, [this](int row, int /*col*/) { OnRowClicked(row + 1); });
    if (document != nullptr)
        connect(document, &COndalisDoc::powerSystemChanged, this, &CPaneSummary::BuildGrid);
    BuildGrid();
}

void CPaneSummary::BuildGrid()
{
    if (COndalisDoc* document = GetDocument())
        m_grid.Fill(document->Summary());
}

void CPaneSummary::OnRowClicked(int row)
{
    // Rows that are not events have no position, and a click there does nothing.
    const std::optional<int> position = m_grid.EventPosition(row);
    if (!position)
        return;
    // The pane may sit at some depth inside the frame, so the search climbs the parents and ends
    // at the nearest frame, even one without an active view.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* frame = qobject_cast<CChildFrame*>(w)) {
            if (COndalisView* view = frame->GetActiveView())
                view->PutCursorAt(1, *position);
            return;
        }
}
