#pragma once

#include "power/PhaseSet.h"
#include "power/PowerSystem.h"

#include <optional>
#include <string>

class CComtradeAssay;
class CAnalogObj;

// Finds the phase sets and bays of a record from its channels' circuit, phase, unit and name fields.
class CPhaseSetFinder {
public:
    static CPowerSystem Find(const CComtradeAssay& record);

    // The slot (CPhaseSet::kA .. kN) a phase field names: A/B/C/N, L1/L2/L3, R/S/T, 1/2/3, 0/E/G for
    // the neutral, in either case, with or without a leading quantity letter (IA, V1).
    static std::optional<int> PhaseOfField(const std::string& field);
    // The slot a channel name marks (IA, Ia, I_A, IL1, UA, VA-1, "phase: A"), with the name's rest,
    // the marker replaced by '*', which tells sets of one circuit apart.
    struct SNameMark {
        int slot = -1;
        std::string stem;
    };
    static std::optional<SNameMark> PhaseOfName(const std::string& name);
    // Voltage or current from the unit (kV, mA, ampere, volt), else from the name's quantity letter.
    static std::optional<CPhaseSet::EQuantity> QuantityOf(const CAnalogObj& channel);
};
