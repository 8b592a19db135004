#pragma once

#include "power/Bay.h"
#include "power/PhaseSet.h"

#include <string>
#include <vector>

// The phase sets and bays of one record, as found at load or as the user set them.
class CPowerSystem {
public:
    std::vector<CPhaseSet> m_arrSets;
    std::vector<CBay> m_arrBays;

    const CPhaseSet* FindSet(const std::string& name) const;
    // Gives every bay without line data this line.
    void FillLine(const CLineData& line);
};
