#pragma once

#include "panes/AnalogValueGrid.h"
#include "shell/SheetPane.h"

#include <string>
#include <utility>
#include <vector>

class CObj;

// "Analog Value": every analog channel's values at both cursors and the times between them, then the
// calculated rows' values. The grid is laid out when the pane's view is made and again when the
// calculated rows change; a cursor move rewrites that cursor's columns.
class CPaneADVal : public CSheetPane {
    Q_OBJECT
public:
    explicit CPaneADVal(COndalisDoc* document, QWidget* parent = nullptr);
    const char* GetRuntimeClassName() const { return "CPaneADVal"; }

    void BuildGrid();
    void Rebuild() override { BuildGrid(); }
    void UpdateCursorColumns(int cursor) override;

signals:
    // A click on a channel's or a calculated row's name or values, for the diagrams to show its row.
    void channelClicked(CObj* channel);

private:
    // The calculated rows by name, and whether their values are in.
    using RowsState = std::vector<std::pair<std::string, bool>>;
    RowsState CalculatedRowsState() const;
    // After the views were told to update: a new layout when rows came or went, new texts when values came.
    void FollowCalculatedRows();

    CAnalogValueGrid m_grid;
    RowsState m_rowsState;
};
