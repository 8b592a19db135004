#pragma once

#include "panes/HarmonicValGrid.h"
#include "shell/SheetPane.h"

// "Harmonic List(Magnitute & Phase)": each harmonic at cursor 1 as magnitude and phase.
// The grid is laid out when the pane's view is made; a move of cursor 1 fills the values again.
class CPaneHarmonicVal : public CSheetPane {
    Q_OBJECT
public:
    explicit CPaneHarmonicVal(COndalisDoc* document, QWidget* parent = nullptr);
    const char* GetRuntimeClassName() const { return "CPaneHarmonicVal"; }

    void BuildGrid();
    void Rebuild() override { BuildGrid(); }
    void FillValues() override;

private:
    CHarmonicValGrid m_grid;
};
