#pragma once

#include "panes/HarmonicGrid.h"

// The "Harmonic List(Magnitute & Phase)" grid: each harmonic of a channel at cursor 1 as magnitude with
// the channel's unit and phase in degrees. A relay-model record shows its first twelve channels.
class CHarmonicValGrid : public CHarmonicGrid {
public:
    static constexpr double kHarmonicWidth = 13;
    static constexpr int kRelayRows = 12;

    explicit CHarmonicValGrid(CSheet& sheet) : CHarmonicGrid(sheet) {}

    void FillValues(CComtradeAssay& record) override;

protected:
    int RowCount(const CComtradeAssay& record) const override;
    double HarmonicColWidth() const override { return kHarmonicWidth; }
};
