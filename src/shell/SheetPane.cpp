/*
 * Fills a widget with one grid, passes the focus on to it, and reaches the document through a
 * QPointer, which turns null when the document is destroyed.
 */
#include "shell/SheetPane.h"

#include "shell/OndalisDoc.h"
#include "shell/SpreadSheet.h"

#include <QVBoxLayout>

CSheetPane::CSheetPane(COndalisDoc* document, QWidget* parent)
    : QWidget(parent), m_pDocument(document), m_pSheet(new CSpreadSheet(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSheet);
    setFocusProxy(m_pSheet);
}

COndalisDoc* CSheetPane::GetDocument() const
{
    return m_pDocument.data();
}

CComtradeAssay* CSheetPane::Record() const
{
    return m_pDocument ? &m_pDocument->Record() : nullptr;
}
