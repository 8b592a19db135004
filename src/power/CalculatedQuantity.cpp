/*
 * Turns the calculated quantities of a power system into names and units, and names back into
 * quantities. Offered walks the complete phase sets and then the whole bays, building each
 * quantity from its short name through FromShortName. Parse and ValidNames both work from that
 * list, so a name is accepted only when the system offers it. ShortName and FromShortName have to
 * stay inverses of each other, because Parse compares what the one writes with what the other has
 * read.
 */
#include "power/CalculatedQuantity.h"

#include "power/PowerMeasurement.h"

#include <algorithm>

namespace {

// Both names must resolve before the sets are looked at, so the null tests come first. A bay whose
// voltage and current sets are swapped is not whole, even when both sets are complete.
bool BayIsWhole(const CBay& bay, const CPowerSystem& system)
{
    const CPhaseSet* v = system.FindSet(bay.m_strVoltage);
    const CPhaseSet* i = system.FindSet(bay.m_strCurrent);
    return v != nullptr && i != nullptr && v->IsVoltage() && !i->IsVoltage() && v->IsComplete() && i->IsComplete();
}

}  // namespace

std::string CCalculatedQuantity::ShortName() const
{
    switch (m_eKind) {
    case EKind::V0: return "V0";
    case EKind::V1: return "V1";
    case EKind::V2: return "V2";
    case EKind::I0: return "I0";
    case EKind::I1: return "I1";
    case EKind::I2: return "I2";
    case EKind::P: return "P";
    case EKind::Q: return "Q";
    case EKind::Frequency: return "f";
    case EKind::Impedance: return std::string("Z-") + CPowerMeasurement::LoopName(m_nLoop);
    }
    return "";
}

std::string CCalculatedQuantity::Unit() const
{
    switch (m_eKind) {
    case EKind::V0:
    case EKind::V1:
    case EKind::V2: return "V";
    case EKind::I0:
    case EKind::I1:
    case EKind::I2: return "A";
    case EKind::P: return "W";
    case EKind::Q: return "var";
    case EKind::Frequency: return "Hz";
    // The two bytes are the UTF-8 form of the ohm sign, spelled out so that the result does not
    // depend on the encoding of the source file.
    case EKind::Impedance: return "\xCE\xA9";
    }
    return "";
}

// A voltage set and a current set both give "f", so that short name can be offered more than once;
// Parse settles which one a bare "f" means.
std::vector<std::string> CCalculatedQuantity::ShortNamesOfSet(const CPhaseSet& set)
{
    if (set.IsVoltage())
        return {"V0", "V1", "V2", "f"};
    return {"I0", "I1", "I2", "f"};
}

std::vector<std::string> CCalculatedQuantity::ShortNamesOfBay()
{
    std::vector<std::string> names {"P", "Q"};
    for (int loop = 0; loop < CPowerMeasurement::kLoops; ++loop)
        names.push_back(std::string("Z-") + CPowerMeasurement::LoopName(loop));
    return names;
}

// The match is exact and case-sensitive. The source is stored as given, without a check that such
// a set or bay exists, and the loop number stays 0 except for an impedance.
std::optional<CCalculatedQuantity> CCalculatedQuantity::FromShortName(const std::string& name, const std::string& source)
{
    static const std::pair<const char*, EKind> kKinds[] = {
        {"V0", EKind::V0}, {"V1", EKind::V1}, {"V2", EKind::V2}, {"I0", EKind::I0}, {"I1", EKind::I1},
        {"I2", EKind::I2}, {"P", EKind::P},   {"Q", EKind::Q},   {"f", EKind::Frequency}};
    CCalculatedQuantity q;
    q.m_strSource = source;
    for (const auto& [text, kind] : kKinds)
        if (name == text) {
            q.m_eKind = kind;
            return q;
        }
    for (int loop = 0; loop < CPowerMeasurement::kLoops; ++loop)
        if (name == std::string("Z-") + CPowerMeasurement::LoopName(loop)) {
            q.m_eKind = EKind::Impedance;
            q.m_nLoop = loop;
            return q;
        }
    return std::nullopt;
}

std::vector<CCalculatedQuantity> CCalculatedQuantity::Offered(const CPowerSystem& system)
{
    std::vector<CCalculatedQuantity> offered;
    // The result of FromShortName is dereferenced unchecked, so a name added to ShortNamesOfSet or
    // ShortNamesOfBay must also be known there.
    for (const CPhaseSet& set : system.m_arrSets)
        if (set.IsComplete())
            for (const std::string& name : ShortNamesOfSet(set))
                offered.push_back(*FromShortName(name, set.m_strName));
    for (const CBay& bay : system.m_arrBays)
        if (BayIsWhole(bay, system))
            for (const std::string& name : ShortNamesOfBay())
                offered.push_back(*FromShortName(name, bay.m_strName));
    return offered;
}

std::optional<CCalculatedQuantity> CCalculatedQuantity::Parse(const std::string& name, const CPowerSystem& system)
{
    // The split is at the last colon, so a source may hold colons itself: "A:B:V1" asks for V1 of
    // "A:B". An empty source, as in ":V1", counts as a name alone.
    const size_t colon = name.rfind(':');
    const std::string source = colon == std::string::npos ? "" : name.substr(0, colon);
    const std::string shortName = colon == std::string::npos ? name : name.substr(colon + 1);
    for (const CCalculatedQuantity& q : Offered(system)) {
        if (q.ShortName() != shortName || (!source.empty() && q.m_strSource != source))
            continue;
        // A name alone: the first voltage set for f, then a current set.
        if (source.empty() && q.m_eKind == EKind::Frequency) {
            const CPhaseSet* set = system.FindSet(q.m_strSource);
            const bool anyVoltage = std::any_of(system.m_arrSets.begin(), system.m_arrSets.end(),
                                                [](const CPhaseSet& s) { return s.IsVoltage() && s.IsComplete(); });
            // A current set is passed over only when a complete voltage set exists. That set's own
            // f is in the list too, so the skip still leaves a match to be found.
            if (set != nullptr && !set->IsVoltage() && anyVoltage)
                continue;
        }
        return q;
    }
    return std::nullopt;
}

std::string CCalculatedQuantity::ValidNames(const CPowerSystem& system)
{
    // Each short name is listed once, in the order first met, then every full name. A lone voltage
    // set "A" gives "V0, V1, V2, f, A:V0, A:V1, A:V2, A:f".
    std::vector<std::string> names;
    const std::vector<CCalculatedQuantity> offered = Offered(system);
    for (const CCalculatedQuantity& q : offered)
        if (std::find(names.begin(), names.end(), q.ShortName()) == names.end())
            names.push_back(q.ShortName());
    for (const CCalculatedQuantity& q : offered)
        names.push_back(q.Name());
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none (the record has no complete phase set)" : text;
}
