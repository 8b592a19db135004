/*
 * Measures power-system quantities at one sample or over a range and prints them as JSON. Measure
 * checks the option combination, the line data and the sets file before it loads the record, so
 * that cheap errors come first. MeasureSystem then supplies the phase sets and bays,
 * CPowerMeasurement computes the results, and MeasurementJson assembles them through SetJson and
 * BayJson. A quantity without a value is written as null under its usual key, often with a reason
 * beside it.
 */
#include "cli/MeasureCommand.h"

#include "cli/CommandLine.h"
#include "cli/RecordReport.h"
#include "cli/TolerantLoad.h"
#include "model/AnalogObj.h"
#include "power/PhaseSetFinder.h"
#include "power/PowerMeasurement.h"
#include "power/SetsFile.h"
#include "record/ComtradeAssay.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

using Json = nlohmann::ordered_json;

namespace {

struct MeasureArgs {
    std::string path;
    // Optional because 0 is a valid sample and could not stand for an option that was not given.
    std::optional<int> sample;
    std::optional<int> from;
    std::optional<int> to;
    std::optional<int> prefault;
    bool primary = false;
    bool tolerant = false;
    std::string setsPath;
    std::string lineText;
};

// Magnitude and angle in degrees from 0 to 360, as the value pane gives a phasor.
Json Polar(const std::complex<double>& value)
{
    double angle = std::arg(value) * 180.0 / 3.14159265358979323846;
    // std::arg gives angles from -180 to 180 degrees: -90 becomes 270, while 180 stays as it is.
    if (angle < 0.0)
        angle += 360.0;
    return Json::array({std::abs(value), angle});
}

Json Optional(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json SetJson(const CPowerMeasurement::SSet& result, const std::vector<CAnalogObj*>& channels)
{
    const CPhaseSet& set = *result.set;
    Json json;
    json["name"] = set.m_strName;
    json["quantity"] = CPhaseSet::QuantityName(set.m_eQuantity);
    json["circuit"] = set.m_strCircuit;
    Json phases = Json::object();
    for (int slot = 0; slot < CPhaseSet::kSlots; ++slot) {
        // A slot whose index lies outside the channel list, such as -1, is left out of phases
        // instead of being looked up.
        const int k = set.m_arrChannel[slot];
        if (k >= 0 && k < static_cast<int>(channels.size()))
            phases[CPhaseSet::SlotName(slot)] = channels[static_cast<size_t>(k)]->GetName();
    }
    json["phases"] = std::move(phases);
    // The sequence key is present either way, so a reader tests its value for null and not whether
    // the key exists.
    if (result.valid)
        json["sequence"] = {{"zero", Polar(result.sequence.m_zero)},
                            {"positive", Polar(result.sequence.m_positive)},
                            {"negative", Polar(result.sequence.m_negative)}};
    else
        json["sequence"] = nullptr;
    json["negativeRatio"] = Optional(result.negativeRatio);
    json["zeroRatio"] = Optional(result.zeroRatio);
    json["method"] = result.method;
    if (!result.reason.empty())
        json["reason"] = result.reason;
    return json;
}

Json PlaceJson(const CPowerMeasurement::SPlace& place)
{
    if (!place.fraction)
        return nullptr;
    return {{"fraction", *place.fraction}, {"km", Optional(place.km)}};
}

// Builds one bay's object with two kinds of explanation: reason speaks for the bay as a whole, and
// reasons is keyed by the part that has no value, such as a loop name or takagi. Loops get an
// entry there only in a valid bay.
Json BayJson(const CPowerMeasurement::SBay& result)
{
    const CBay& bay = *result.bay;
    Json json;
    json["name"] = bay.m_strName;
    json["voltage"] = bay.m_strVoltage;
    json["current"] = bay.m_strCurrent;
    json["P"] = result.valid ? Json(result.P) : Json(nullptr);
    json["Q"] = result.valid ? Json(result.Q) : Json(nullptr);
    json["S"] = result.valid ? Json(result.S) : Json(nullptr);
    // The power factor can be missing even in a valid bay, hence the second test inside Optional.
    json["PF"] = result.valid ? Optional(result.PF) : Json(nullptr);
    Json loops = Json::object();
    Json reasons = Json::object();
    for (int loop = 0; loop < CPowerMeasurement::kLoops; ++loop) {
        const CPowerMeasurement::SLoop& l = result.loops[loop];
        const char* name = CPowerMeasurement::LoopName(loop);
        // The pair is the real part, then the imaginary part: 0.5 + 2j prints as [0.5,2.0].
        loops[name] = l.impedance ? Json::array({l.impedance->real(), l.impedance->imag()}) : Json(nullptr);
        if (result.valid && !l.impedance)
            reasons[name] = l.reason;
    }
    json["loops"] = std::move(loops);
    json["faultType"] = result.valid ? Json(result.faultType) : Json(nullptr);
    if (result.location) {
        const CPowerMeasurement::SLocation& location = *result.location;
        // The two methods fail independently: one place can be null, with its reason added below,
        // while the other holds a fraction.
        Json place = LocationJson(result.location);
        if (!location.reactance.fraction)
            reasons["reactance"] = location.reactance.reason;
        if (!location.takagi.fraction)
            reasons["takagi"] = location.takagi.reason;
        json["location"] = std::move(place);
    } else {
        json["location"] = nullptr;
        if (result.valid)
            reasons["location"] = result.locationReason;
    }
    if (result.valid)
        json["method"] = result.method;
    if (!result.reason.empty())
        json["reason"] = result.reason;
    if (!reasons.empty())
        json["reasons"] = std::move(reasons);
    return json;
}

int Measure(const MeasureArgs& args)
{
    // True when both ways of choosing samples are used, or neither. --sample 5 alone compares true
    // with false and passes; adding --from 1, or giving no option, stops here.
    if (args.sample.has_value() == (args.from.has_value() || args.to.has_value()))
        return CCommandLine::Usage("measure takes --sample S, or --from S and --to S");
    // Past this check either sample is set or both from and to are, which the dereferences further
    // down rely on.
    if (args.from.has_value() != args.to.has_value() || (args.from && *args.from > *args.to))
        return CCommandLine::Usage("measure takes --from S and --to S with S from not after S to");
    std::optional<CLineData> line;
    if (!args.lineText.empty()) {
        line = CLineData::Parse(args.lineText);
        if (!line)
            return CCommandLine::Usage("--line takes R1,X1,R0,X0[,KM], not " + args.lineText);
    }
    std::optional<std::string> setsText;
    if (!args.setsPath.empty()) {
        setsText = ReadSetsFile(args.setsPath);
        // A file that opens but is empty still gives a value, an empty text, and goes on to the
        // parser.
        if (!setsText) {
            std::fprintf(stderr, "ondalis-cli measure: cannot read %s\n", args.setsPath.c_str());
            return CCommandLine::kExitUsage;
        }
    }

    CComtradeAssay record;
    CTolerantLoad load(args.tolerant);
    // A negative status means that the command goes on with the record; zero or more ends it with
    // that status.
    if (const int status = load.LoadOrReport(record, args.path); status >= 0)
        return status;
    // These pointers come from the record, which lives until the end of this function.
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    std::string error;
    const std::optional<CPowerSystem> system = MeasureSystem(record, setsText, line, error);
    if (!system)
        return CCommandLine::Usage(args.setsPath + ": " + error);

    const CPowerMeasurement measurement(record, *system);
    CPowerMeasurement::SOptions options;
    options.primary = args.primary;
    options.prefaultSample = args.prefault;
    // A single result is laid out by CRecordReport::Text; the range below uses the compact dump,
    // so that each result takes exactly one line.
    if (args.sample) {
        const std::string text = CRecordReport::Text(MeasurementJson(measurement.Measure(*args.sample, options), channels));
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    // The counter is wider than int because --to may be 2147483647, where the last increment of an
    // int would overflow. The cast below is exact, as s stays between two int values.
    for (long long s = *args.from; s <= *args.to; ++s) {
        const Json json = MeasurementJson(measurement.Measure(static_cast<int>(s), options), channels);
        // Invalid UTF-8, for example in a channel name, becomes U+FFFD; with the default handler
        // dump would throw.
        const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}

void AddSampleOption(CLI::App& command, const std::string& name, std::optional<int>& target)
{
    command
        .add_option_function<std::string>(name,
                                          [name, &target](const std::string& text) {
                                              int sample = 0;
                                              // The text is read into a local, so target changes
                                              // only after both checks have passed and otherwise
                                              // stays unset.
                                              if (!ReadNumber(text, sample) || sample < 0)
                                                  throw CLI::ValidationError(
                                                      name, "takes a whole number from 0 to 2147483647, not " + text);
                                              target = sample;
                                          })
        ->type_name("NUMBER");
}

}  // namespace

Json MeasurementJson(const CPowerMeasurement::SResult& result, const std::vector<CAnalogObj*>& channels)
{
    Json json;
    json["sample"] = result.sample;
    if (!result.reason.empty())
        json["reason"] = result.reason;
    Json frequency;
    frequency["hz"] = Optional(result.frequency.hz);
    frequency["source"] = result.frequency.source;
    frequency["method"] = result.frequency.method;
    if (!result.frequency.hz)
        frequency["reason"] = result.frequency.reason;
    json["frequency"] = std::move(frequency);
    // Starts as an array so that a result without sets prints [] and not null; bays does the same.
    json["phaseSets"] = Json::array();
    for (const CPowerMeasurement::SSet& set : result.sets)
        json["phaseSets"].push_back(SetJson(set, channels));
    json["bays"] = Json::array();
    for (const CPowerMeasurement::SBay& bay : result.bays)
        json["bays"].push_back(BayJson(bay));
    return json;
}

std::optional<CPowerSystem> MeasureSystem(const CComtradeAssay& record, const std::optional<std::string>& setsText,
                                         const std::optional<CLineData>& line, std::string& error)
{
    CPowerSystem system;
    if (setsText) {
        std::vector<std::string> names;
        // The names keep the order of AnalogChannels, because a phase set refers to its channels
        // by their index in that list.
        for (const CAnalogObj* ch : record.AnalogChannels())
            names.push_back(ch->GetName());
        // A failed parse drops whatever system holds by then; the caller gets the explanation
        // through error.
        if (!CSetsFile::Parse(*setsText, names, system, error))
            return std::nullopt;
    } else {
        system = CPhaseSetFinder::Find(record);
    }
    // Comes after both ways of obtaining the bays, since line data can be filled in only where
    // bays already exist.
    if (line)
        system.FillLine(*line);
    return system;
}

void AddMeasureCommand(CCommandLine& line)
{
    // Shared with the callback because the options write into it through references after this
    // function has returned.
    auto args = std::make_shared<MeasureArgs>();
    CLI::App* measure = line.AddCommand("measure", [args]() { return Measure(*args); });
    measure->add_option("FILE.cfg", args->path)->required();
    AddSampleOption(*measure, "--sample", args->sample);
    AddSampleOption(*measure, "--from", args->from);
    AddSampleOption(*measure, "--to", args->to);
    AddSampleOption(*measure, "--prefault", args->prefault);
    measure->add_flag("--primary", args->primary);
    measure->add_flag("--tolerant", args->tolerant);
    measure->add_option("--sets", args->setsPath)->type_name("FILE.json");
    measure->add_option("--line", args->lineText)->type_name("R1,X1,R0,X0[,KM]");
}

std::optional<std::string> ReadSetsFile(const std::string& path)
{
    // Binary mode keeps the bytes as stored, with no conversion of line ends on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Json LocationJson(const std::optional<CPowerMeasurement::SLocation>& location)
{
    if (!location)
        return nullptr;
    return {{"loop", location->loop},
            {"reactance", PlaceJson(location->reactance)},
            {"takagi", PlaceJson(location->takagi)}};
}
