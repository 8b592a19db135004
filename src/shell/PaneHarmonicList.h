#pragma once

#include "panes/HarmonicListGrid.h"
#include "shell/SheetPane.h"

// "Harmonic List(%)": each harmonic at cursor 1 in percent of the fundamental.
// The grid is laid out when the pane's view is made; a move of cursor 1 fills the values again.
class CPaneHarmonicList : public CSheetPane {
    Q_OBJECT
public:
    explicit CPaneHarmonicList(COndalisDoc* document, QWidget* parent = nullptr);
    const char* GetRuntimeClassName() const { return "CPaneHarmonicList"; }

    void BuildGrid();
    void Rebuild() override { BuildGrid(); }
    void FillValues() override;

private:
    CHarmonicListGrid m_grid;
};
