/*
 * Rebuilds the whole table from the record and the power system when the document signals new
 * phase sets or scales, and only refreshes the measurements otherwise.
 */
#include "shell/PanePowerSystem.h"

#include "shell/OndalisDoc.h"
#include "shell/SpreadSheet.h"

CPanePowerSystem::CPanePowerSystem(COndalisDoc* document, QWidget* parent)
    : CSheetPane(document, parent), m_grid(*Sheet())
{
    setObjectName(QStringLiteral("PanePowerSystem"));
    Sheet()->SetCopyText([this] { return QString::fromStdString(m_grid.CopyText()); });
    if (document != nullptr) {
        connect(document, &COndalisDoc::powerSystemChanged, this, &CPanePowerSystem::BuildGrid);
        // The sets' largest magnitudes, which tell a dead phase and a healthy voltage, come with the scales.
        connect(document, &COndalisDoc::rmsScaleReady, this, &CPanePowerSystem::BuildGrid);
    }
    BuildGrid();
}

void CPanePowerSystem::BuildGrid()
{
    // Without a document the sheet stays as it is.
    if (COndalisDoc* document = GetDocument())
        m_grid.BuildGrid(document->Record(), document->PowerSystem());
}

void CPanePowerSystem::RefreshPowerSystem()
{
    // Refresh gets no power system; it relies on the layout the constructor's BuildGrid made.
    if (CComtradeAssay* record = Record())
        m_grid.Refresh(*record);
}
