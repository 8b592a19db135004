#pragma once

#include "panes/PowerSystemGrid.h"
#include "shell/SheetPane.h"

// "Power System": per phase set the sequence components, per bay power, loops, fault type and place,
// and the frequency, at cursor 1 with cursor 2 as the pre-fault sample. Laid out when the pane's view
// is made and again when the phase sets change; a cursor move or a change of side measures again.
// Copy puts the whole table on the clipboard, its heading row first.
class CPanePowerSystem : public CSheetPane {
    Q_OBJECT
public:
    explicit CPanePowerSystem(COndalisDoc* document, QWidget* parent = nullptr);
    const char* GetRuntimeClassName() const { return "CPanePowerSystem"; }

    void BuildGrid();
    void Rebuild() override { BuildGrid(); }
    void RefreshPowerSystem() override;
    const CPowerSystemGrid& Grid() const { return m_grid; }

private:
    CPowerSystemGrid m_grid;
};
