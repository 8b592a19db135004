#pragma once

#include <string>

// Three phases of one quantity of one circuit, by analog channel position (-1 where absent); the
// neutral or residual channel is optional.
class CPhaseSet {
public:
    enum class EQuantity { Voltage, Current };
    static constexpr int kA = 0;
    static constexpr int kB = 1;
    static constexpr int kC = 2;
    static constexpr int kN = 3;
    static constexpr int kSlots = 4;

    std::string m_strName;
    EQuantity m_eQuantity = EQuantity::Voltage;
    std::string m_strCircuit;
    int m_arrChannel[kSlots] = {-1, -1, -1, -1};

    bool IsComplete() const { return m_arrChannel[kA] >= 0 && m_arrChannel[kB] >= 0 && m_arrChannel[kC] >= 0; }
    bool IsVoltage() const { return m_eQuantity == EQuantity::Voltage; }
    static const char* QuantityName(EQuantity quantity) { return quantity == EQuantity::Voltage ? "voltage" : "current"; }
    static const char* SlotName(int slot) { return slot == kA ? "A" : slot == kB ? "B" : slot == kC ? "C" : "N"; }
};
