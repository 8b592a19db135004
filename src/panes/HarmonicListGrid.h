#pragma once

#include "panes/HarmonicGrid.h"

// The "Harmonic List(%)" grid: each harmonic of a channel at cursor 1 in percent of its fundamental,
// which reads "100". A relay-model record has nine rows fewer, and its relay groups "Diff(Current)"
// and "Rest(Current)" are left out.
class CHarmonicListGrid : public CHarmonicGrid {
public:
    explicit CHarmonicListGrid(CSheet& sheet) : CHarmonicGrid(sheet) {}

    void FillValues(CComtradeAssay& record) override;

protected:
    int RowCount(const CComtradeAssay& record) const override;
    bool IsShownGroup(const CComtradeAssay& record, const CObjGroup& group) const override;
};
