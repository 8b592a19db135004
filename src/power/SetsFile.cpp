/*
 * Translates between JSON text and a power system, with channels named in the text but held as
 * indices into the caller's channel name list. Parse checks the whole text first, then hands each
 * array item to ReadSet or ReadBay and stops at the first error. Write goes the other way, so a
 * key or shape changed on one side must change on the other.
 */
#include "power/SetsFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using Json = nlohmann::json;

// A missing key and a value that is not a string both read as empty, so a name given as a number
// is reported as no name.
std::string Text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool ReadSet(const Json& json, const std::vector<std::string>& names, CPhaseSet& set, std::string& error)
{
    // The comma operator runs the assignment to `error` first and then returns false.
    if (!json.is_object())
        return error = "a set is not an object", false;
    set.m_strName = Text(json, "name");
    if (set.m_strName.empty())
        return error = "a set has no name", false;
    const std::string quantity = Text(json, "quantity");
    if (quantity != "voltage" && quantity != "current")
        return error = "set " + set.m_strName + ": quantity must be \"voltage\" or \"current\"", false;
    set.m_eQuantity = quantity == "voltage" ? CPhaseSet::EQuantity::Voltage : CPhaseSet::EQuantity::Current;
    set.m_strCircuit = Text(json, "circuit");
    const auto phases = json.find("phases");
    if (phases == json.end() || !phases->is_object())
        return error = "set " + set.m_strName + " has no \"phases\" object", false;
    for (int slot = 0; slot < CPhaseSet::kSlots; ++slot) {
        const std::string channel = Text(*phases, CPhaseSet::SlotName(slot));
        // Of several channels with the same name the first is taken. An unknown name is no error:
        // the slot keeps the value it had in the fresh set.
        const auto it = std::find(names.begin(), names.end(), channel);
        if (!channel.empty() && it != names.end())
            set.m_arrChannel[slot] = static_cast<int>(it - names.begin());
    }
    return true;
}

bool ReadBay(const Json& json, CBay& bay, std::string& error)
{
    if (!json.is_object())
        return error = "a bay is not an object", false;
    bay.m_strName = Text(json, "name");
    if (bay.m_strName.empty())
        return error = "a bay has no name", false;
    // These names are not checked against the sets, so a bay may name a set that is not in the
    // file.
    bay.m_strVoltage = Text(json, "voltage");
    bay.m_strCurrent = Text(json, "current");
    const auto line = json.find("line");
    if (line == json.end() || line->is_null())
        return true;
    if (!line->is_array() || (line->size() != 4 && line->size() != 5) ||
        !std::all_of(line->begin(), line->end(), [](const Json& v) { return v.is_number(); }))
        return error = "bay " + bay.m_strName + ": \"line\" must be [R1, X1, R0, X0, km]", false;
    // The fifth number may be left out: [0.1, 0.4, 0.3, 1.2] gives a length of 0 km.
    const auto at = [&line](size_t k) { return k < line->size() ? (*line)[k].get<double>() : 0.0; };
    bay.m_line = CLineData(at(0), at(1), at(2), at(3), at(4));
    return true;
}

}  // namespace

bool CSetsFile::Parse(const std::string& text, const std::vector<std::string>& channelNames, CPowerSystem& system,
                      std::string& error)
{
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return error = "not a JSON object", false;
    // Up to here a failure leaves the caller's system untouched; from here on it holds the items
    // read before the failing one.
    system = CPowerSystem();
    if (const auto sets = json.find("sets"); sets != json.end()) {
        if (!sets->is_array())
            return error = "\"sets\" is not an array", false;
        for (const Json& item : *sets) {
            CPhaseSet set;
            if (!ReadSet(item, channelNames, set, error))
                return false;
            system.m_arrSets.push_back(set);
        }
    }
    if (const auto bays = json.find("bays"); bays != json.end()) {
        if (!bays->is_array())
            return error = "\"bays\" is not an array", false;
        for (const Json& item : *bays) {
            CBay bay;
            if (!ReadBay(item, bay, error))
                return false;
            system.m_arrBays.push_back(bay);
        }
    }
    return true;
}

std::string CSetsFile::Write(const CPowerSystem& system, const std::vector<std::string>& channelNames)
{
    // Explicit empty arrays let a system without sets or bays be read back; a null here would fail
    // the array check in Parse.
    Json json = {{"sets", Json::array()}, {"bays", Json::array()}};
    for (const CPhaseSet& set : system.m_arrSets) {
        Json phases = Json::object();
        for (int slot = 0; slot < CPhaseSet::kSlots; ++slot) {
            const int k = set.m_arrChannel[slot];
            // A slot whose index is outside the name list is left out, which Parse reads as a
            // phase without a channel.
            if (k >= 0 && k < static_cast<int>(channelNames.size()))
                phases[CPhaseSet::SlotName(slot)] = channelNames[static_cast<size_t>(k)];
        }
        json["sets"].push_back({{"name", set.m_strName},
                                {"quantity", CPhaseSet::QuantityName(set.m_eQuantity)},
                                {"circuit", set.m_strCircuit},
                                {"phases", std::move(phases)}});
    }
    for (const CBay& bay : system.m_arrBays) {
        Json item = {{"name", bay.m_strName}, {"voltage", bay.m_strVoltage}, {"current", bay.m_strCurrent}};
        if (bay.m_line) {
            const CLineData& l = *bay.m_line;
            item["line"] = {l.m_dR1, l.m_dX1, l.m_dR0, l.m_dX0, l.m_dKm};
        }
        json["bays"].push_back(std::move(item));
    }
    // Writes a single line; bytes that are not valid UTF-8 are replaced, where the default handler
    // would throw.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}
