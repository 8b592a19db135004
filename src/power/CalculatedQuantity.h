#pragma once

#include "power/PowerSystem.h"

#include <optional>
#include <string>
#include <vector>

// A quantity of the power system computed at every sample, named as the command line and the rows name
// it: V0 V1 V2 (a voltage set's sequence magnitudes), I0 I1 I2 (a current set's), P and Q (a bay's),
// f (the frequency from a set's positive sequence), Z-AG ... Z-CA (a bay's loop |Z|). "SOURCE:NAME"
// picks the set or bay by name; a name alone takes the first that fits.
class CCalculatedQuantity {
public:
    enum class EKind { V0, V1, V2, I0, I1, I2, P, Q, Frequency, Impedance };

    EKind m_eKind = EKind::V1;
    int m_nLoop = 0;           // for the impedance, CPowerMeasurement's loop number
    std::string m_strSource;   // the set (V, I, f) or the bay (P, Q, Z)

    // "V1", "f", "Z-AG": the name without its source.
    std::string ShortName() const;
    // "SOURCE:V1".
    std::string Name() const { return m_strSource + ":" + ShortName(); }
    // V, A, W, var, Hz or Ω (UTF-8).
    std::string Unit() const;
    bool IsOfBay() const { return m_eKind == EKind::P || m_eKind == EKind::Q || m_eKind == EKind::Impedance; }

    // Every quantity the system offers, sets then bays in their order.
    static std::vector<CCalculatedQuantity> Offered(const CPowerSystem& system);
    // The quantity a name asks for, nothing when the system offers no such one.
    static std::optional<CCalculatedQuantity> Parse(const std::string& name, const CPowerSystem& system);
    // The names Parse takes, comma separated: the short ones, and with a source where several could be meant.
    static std::string ValidNames(const CPowerSystem& system);

private:
    static std::vector<std::string> ShortNamesOfSet(const CPhaseSet& set);
    static std::vector<std::string> ShortNamesOfBay();
    static std::optional<CCalculatedQuantity> FromShortName(const std::string& name, const std::string& source);
};
