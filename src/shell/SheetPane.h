#pragma once

#include "shell/CursorPane.h"

#include <QPointer>
#include <QWidget>

class CComtradeAssay;
class COndalisDoc;
class CSpreadSheet;

// What the tabular panes share: a grid that fills the pane, and the document of the pane's own frame,
// whose record the grid shows.
class CSheetPane : public QWidget, public CCursorPane {
    Q_OBJECT
public:
    CSpreadSheet* Sheet() const { return m_pSheet; }
    COndalisDoc* GetDocument() const;

protected:
    CSheetPane(COndalisDoc* document, QWidget* parent);
    // Null once the document has gone.
    CComtradeAssay* Record() const;

private:
    QPointer<COndalisDoc> m_pDocument;
    CSpreadSheet* m_pSheet = nullptr;
};
