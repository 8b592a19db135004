#pragma once

#include "panes/AnalogValueGrid.h"
#include "shell/SheetPane.h"

class CAnalogObj;

// "Analog Value": every analog channel's values at both cursors and the times between them. The grid
// is laid out when the pane's view is made; a cursor move rewrites that cursor's columns.
class CPaneADVal : public CSheetPane {
    Q_OBJECT
public:
    explicit CPaneADVal(COndalisDoc* document, QWidget* parent = nullptr);
    const char* GetRuntimeClassName() const { return "CPaneADVal"; }

    void BuildGrid();
    void Rebuild() override { BuildGrid(); }
    void UpdateCursorColumns(int cursor) override;

signals:
    // A click on a channel's name or values, for the diagrams to show its row.
    void channelClicked(CAnalogObj* channel);

private:
    CAnalogValueGrid m_grid;
};
