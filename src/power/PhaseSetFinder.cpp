/*
 * Sorts a record's analog channels into three-phase sets and pairs them into bays. Each channel
 * gets a quantity from its unit or name, a phase slot from its phase field or name, and a stem,
 * which is the name with the phase mark starred out. Channels that agree in circuit, quantity and
 * stem form a group. Stray neutrals are then moved into complete groups, incomplete groups are
 * dropped, and the rest are named. Bays refer to sets by name, so the sets must be named uniquely
 * before the bays are made.
 */
#include "power/PhaseSetFinder.h"

#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const auto keep = [](char c) { return !std::isspace(static_cast<unsigned char>(c)); };
    const auto first = std::find_if(text.begin(), text.end(), keep);
    // The reverse search's base() lies just past the last kept character. For blank text it falls
    // at the beginning while first is at the end, so the comparison below yields an empty string.
    const auto last = std::find_if(text.rbegin(), text.rend(), keep).base();
    return first < last ? std::string(first, last) : std::string();
}

bool IsLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsQuantityLetter(char c)
{
    return c == 'I' || c == 'U' || c == 'V';
}

// The phase codes, longest first so that L1 is not read as L.
struct SCode {
    const char* text;
    int slot;
};
constexpr SCode kCodes[] = {
    {"L1", CPhaseSet::kA}, {"L2", CPhaseSet::kB}, {"L3", CPhaseSet::kC}, {"A", CPhaseSet::kA},
    {"B", CPhaseSet::kB},  {"C", CPhaseSet::kC},  {"R", CPhaseSet::kA},  {"S", CPhaseSet::kB},
    {"T", CPhaseSet::kC},  {"1", CPhaseSet::kA},  {"2", CPhaseSet::kB},  {"3", CPhaseSet::kC},
    {"N", CPhaseSet::kN},  {"0", CPhaseSet::kN},  {"E", CPhaseSet::kN},  {"G", CPhaseSet::kN},
};

// The whole text must equal a code, as a phase field holds little else; CodeAt takes a code at the
// start of a longer text.
std::optional<int> SlotOfCode(const std::string& code)
{
    for (const SCode& c : kCodes)
        if (code == c.text)
            return c.slot;
    return std::nullopt;
}

// The code that starts at `at`, its length in `length`.
std::optional<int> CodeAt(const std::string& text, size_t at, size_t& length)
{
    for (const SCode& c : kCodes) {
        const std::string code = c.text;
        // compare throws when at lies past the end of the text, so callers keep it at or below the
        // size. At the very end nothing matches.
        if (text.compare(at, code.size(), code) == 0) {
            length = code.size();
            return c.slot;
        }
    }
    return std::nullopt;
}

// One channel that has both a quantity and a slot, kept in record order until the groups are made.
struct SFound {
    int channel = -1;
    int slot = -1;
    CPhaseSet::EQuantity quantity = CPhaseSet::EQuantity::Voltage;
    std::string circuit;
    std::string stem;
};

// Makes a stem fit to show in a set's name: "LINE1_*" becomes "LINE1", and a bare "*" becomes
// empty. The grouping itself uses the uncleaned stem.
std::string CleanStem(const std::string& stem)
{
    std::string out;
    for (const char c : stem)
        if (c != '*')
            out += c;
    // Separators left at the ends by the marker's removal say nothing.
    const auto junk = [](char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '|' || c == ':'; };
    while (!out.empty() && junk(out.back()))
        out.pop_back();
    size_t first = 0;
    while (first < out.size() && junk(out[first]))
        ++first;
    return out.substr(first);
}

// The first taker keeps the wanted name and later ones are numbered from 2: "Bay", "Bay 2", "Bay
// 3".
std::string UniqueName(const std::string& wanted, std::set<std::string>& taken)
{
    std::string name = wanted;
    for (int k = 2; taken.count(name) != 0; ++k)
        name = wanted + " " + std::to_string(k);
    taken.insert(name);
    return name;
}

}  // namespace

// Strips a leading "phase" and colon before matching: "Phase: b" goes through ": B" to "B". An
// empty field matches no code and gives nothing, which lets Find fall back on the channel's name.
std::optional<int> CPhaseSetFinder::PhaseOfField(const std::string& field)
{
    std::string code = Upper(Trim(field));
    if (code.rfind("PHASE", 0) == 0) {
        code = Trim(code.substr(5));
        if (!code.empty() && code.front() == ':')
            code = Trim(code.substr(1));
    }
    if (std::optional<int> slot = SlotOfCode(code))
        return slot;
    // A quantity letter before the code: IA, V1, I4 (a recorder's fourth input is its neutral).
    if (code.size() >= 2 && IsQuantityLetter(code.front())) {
        const std::string rest = code.substr(1);
        // The digit 4 is no code by itself, so it counts as the neutral just after a quantity
        // letter.
        if (rest == "4")
            return CPhaseSet::kN;
        return SlotOfCode(rest);
    }
    return std::nullopt;
}

// Tries the word "phase" first and then the quantity letters. The search runs on an upper-case
// copy of the same length, so its positions also cut the original name and the stem keeps its
// case.
std::optional<CPhaseSetFinder::SNameMark> CPhaseSetFinder::PhaseOfName(const std::string& name)
{
    const std::string upper = Upper(name);
    const size_t phase = upper.find("PHASE");
    if (phase != std::string::npos) {
        size_t at = phase + 5;
        while (at < upper.size() && (upper[at] == ' ' || upper[at] == ':'))
            ++at;
        size_t length = 0;
        // A letter right after the code means a longer word: in "PHASE ANGLE" the A is followed by
        // N, so it is no phase and the search goes on below.
        if (const std::optional<int> slot = CodeAt(upper, at, length);
            slot && (at + length == upper.size() || !IsLetter(upper[at + length])))
            return SNameMark{*slot, name.substr(0, phase) + "*" + name.substr(at + length)};
    }
    // The last quantity letter followed by a code; one standing apart from letters on both sides is
    // preferred (IL1 in LINE_A_IL1, not the IN of LINE), then one with no letter before it.
    std::optional<SNameMark> best;
    int bestTier = -1;
    for (size_t q = 0; q + 1 < upper.size(); ++q) {
        if (!IsQuantityLetter(upper[q]))
            continue;
        // I_A: one underscore may stand between the letter and the code.
        const size_t code = q + 2 < upper.size() && upper[q + 1] == '_' ? q + 2 : q + 1;
        size_t length = 0;
        std::optional<int> slot = CodeAt(upper, code, length);
        size_t end = code + length;
        if (!slot && code != q + 1) {
            slot = CodeAt(upper, q + 1, length);
            end = q + 1 + length;
        }
        if (!slot)
            continue;
        const bool apartBefore = q == 0 || !IsLetter(upper[q - 1]);
        const bool apartAfter = end == upper.size() || !IsLetter(upper[end]);
        // In "LINE_A_IL1" the IN of LINE has a letter before it and gets tier 0, while IL1 has an
        // underscore before it and the end after it and gets tier 2.
        const int tier = apartBefore ? (apartAfter ? 2 : 1) : 0;
        // The ">=" lets the later of two equal marks win: "IA IB" is read as phase B with the stem
        // "IA *".
        if (tier >= bestTier) {
            bestTier = tier;
            best = SNameMark{*slot, name.substr(0, q) + "*" + name.substr(end)};
        }
    }
    return best;
}

std::optional<CPhaseSet::EQuantity> CPhaseSetFinder::QuantityOf(const CAnalogObj& channel)
{
    const int kind = channel.GetUnitKind();
    if (kind >= 1 && kind <= 5)
        return CPhaseSet::EQuantity::Voltage;
    if (kind >= 11 && kind <= 15)
        return CPhaseSet::EQuantity::Current;
    // A unit of some other kind keeps the channel out whatever its name says, so a frequency or
    // power channel is not taken for a phase.
    if (!channel.GetUnit().empty())
        return std::nullopt;
    // No unit at all: the name's quantity letter.
    const std::optional<SNameMark> mark = PhaseOfName(channel.GetName());
    if (!mark)
        return std::nullopt;
    // The stem repeats the name up to the mark, so in a name without a star of its own the star's
    // index is the mark's place: "LINE_IA" gives "LINE_*" and index 5, the I.
    const size_t star = mark->stem.find('*');
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(channel.GetName()[star])));
    return letter == 'I' ? CPhaseSet::EQuantity::Current : CPhaseSet::EQuantity::Voltage;
}

CPowerSystem CPhaseSetFinder::Find(const CComtradeAssay& record)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    std::vector<SFound> found;
    for (size_t k = 0; k < channels.size(); ++k) {
        const CAnalogObj& channel = *channels[k];
        const std::optional<CPhaseSet::EQuantity> quantity = QuantityOf(channel);
        if (!quantity)
            continue;
        const std::optional<SNameMark> mark = PhaseOfName(channel.GetName());
        // The phase field outranks the name for the slot, but the stem still comes from the name.
        std::optional<int> slot = PhaseOfField(channel.GetPhase());
        if (!slot && mark)
            slot = mark->slot;
        if (!slot)
            continue;
        // The channel is kept as its index in AnalogChannels, the same list CPowerMeasurement
        // looks it up in. A name without a mark leaves the stem empty, so such channels are
        // grouped by circuit and quantity alone.
        found.push_back({static_cast<int>(k), *slot, *quantity, Trim(channel.GetCircuit()), mark ? mark->stem : ""});
    }

    // Groups in the order their first channel comes; within a group the first channel of a phase wins.
    std::vector<std::string> order;
    std::map<std::string, CPhaseSet> groups;
    std::map<std::string, std::string> stems;
    for (const SFound& f : found) {
        // "LINE1_IA" and "LINE1_IB" share the stem "LINE1_*" and so one key. IA and VA also share
        // a stem, and the quantity keeps them apart. The control character between the parts stops
        // text of one field from running into the next.
        const std::string key = f.circuit + '\x1f' + CPhaseSet::QuantityName(f.quantity) + '\x1f' + f.stem;
        auto [it, added] = groups.try_emplace(key);
        if (added) {
            order.push_back(key);
            it->second.m_eQuantity = f.quantity;
            it->second.m_strCircuit = f.circuit;
            stems[key] = CleanStem(f.stem);
        }
        if (it->second.m_arrChannel[f.slot] < 0)
            it->second.m_arrChannel[f.slot] = f.channel;
    }

    // A neutral or residual named apart from its phases (3I0 beside IA) joins its circuit's set.
    for (const std::string& key : order) {
        CPhaseSet& lone = groups[key];
        if (lone.IsComplete() || lone.m_arrChannel[CPhaseSet::kN] < 0)
            continue;
        for (const std::string& other : order) {
            CPhaseSet& set = groups[other];
            // The first complete set in record order that has no neutral takes it, provided
            // circuit and quantity agree.
            if (set.IsComplete() && set.m_arrChannel[CPhaseSet::kN] < 0 && set.m_strCircuit == lone.m_strCircuit &&
                set.m_eQuantity == lone.m_eQuantity) {
                set.m_arrChannel[CPhaseSet::kN] = lone.m_arrChannel[CPhaseSet::kN];
                // The neutral moves and is not copied, so no second set can claim it from here.
                lone.m_arrChannel[CPhaseSet::kN] = -1;
                break;
            }
        }
    }

    CPowerSystem system;
    std::map<std::string, int> perCircuit;  // complete sets per circuit and quantity
    // Counted ahead of the naming, as the first set of a circuit must already know whether others
    // share its label.
    for (const std::string& key : order)
        if (groups[key].IsComplete())
            ++perCircuit[groups[key].m_strCircuit + '\x1f' + CPhaseSet::QuantityName(groups[key].m_eQuantity)];
    std::set<std::string> taken;
    for (const std::string& key : order) {
        CPhaseSet set = groups[key];
        if (!set.IsComplete())
            continue;
        std::string label = set.m_strCircuit;
        const bool shared = perCircuit[set.m_strCircuit + '\x1f' + CPhaseSet::QuantityName(set.m_eQuantity)] > 1;
        if ((label.empty() || shared) && !stems[key].empty())
            label = label.empty() ? stems[key] : label + " " + stems[key];
        const char* letter = set.IsVoltage() ? "V" : "I";
        set.m_strName = UniqueName(label.empty() ? letter : label + " " + letter, taken);
        system.m_arrSets.push_back(set);
    }

    // A bay pairs each current set with the voltage set of its circuit, else with the only voltage set.
    std::vector<const CPhaseSet*> voltages;
    for (const CPhaseSet& set : system.m_arrSets)
        if (set.IsVoltage())
            voltages.push_back(&set);
    std::set<std::string> bayNames;
    for (const CPhaseSet& current : system.m_arrSets) {
        if (current.IsVoltage())
            continue;
        const CPhaseSet* voltage = nullptr;
        if (!current.m_strCircuit.empty())
            for (const CPhaseSet* v : voltages)
                if (v->m_strCircuit == current.m_strCircuit) {
                    voltage = v;
                    break;
                }
        // A single voltage set, such as one on the busbar, serves the current sets that have no
        // match of their own. With several and no match the choice would be a guess, so no bay is
        // made.
        if (voltage == nullptr && voltages.size() == 1)
            voltage = voltages.front();
        if (voltage == nullptr)
            continue;
        CBay bay;
        // Without a circuit, "Feeder I" loses its last two characters and the bay is "Feeder"; a
        // bare "I" is too short for that and gives "Bay".
        const std::string wanted = !current.m_strCircuit.empty() ? current.m_strCircuit
                                   : current.m_strName.size() > 2 ? current.m_strName.substr(0, current.m_strName.size() - 2)
                                                                 : "Bay";
        bay.m_strName = UniqueName(wanted, bayNames);
        bay.m_strVoltage = voltage->m_strName;
        bay.m_strCurrent = current.m_strName;
        system.m_arrBays.push_back(bay);
    }
    return system;
}
