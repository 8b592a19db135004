#pragma once

#include "power/LineData.h"
#include "power/PowerMeasurement.h"
#include "power/PowerSystem.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class CAnalogObj;
class CCommandLine;
class CComtradeAssay;

// `ondalis-cli measure FILE.cfg --sample S | --from S --to S [--primary] [--sets FILE.json]
// [--line R1,X1,R0,X0[,KM]] [--prefault S] [--tolerant]`: the power-system measurements at a sample as
// one JSON object, or one line of JSON per sample of a range.
void AddMeasureCommand(CCommandLine& line);

// The sets and bays of record: from a sets file's text when given, else found from its channels; line, when
// given, fills every bay that has no line data. Nothing when the text does not read, and error says why.
std::optional<CPowerSystem> MeasureSystem(const CComtradeAssay& record, const std::optional<std::string>& setsText,
                                         const std::optional<CLineData>& line, std::string& error);
// A sets file's text; nothing when it cannot be read.
std::optional<std::string> ReadSetsFile(const std::string& path);
// A fault's place as `measure` prints it: {"loop", "reactance", "takagi"}, or null without one.
nlohmann::ordered_json LocationJson(const std::optional<CPowerMeasurement::SLocation>& location);
// One sample's measurements as `measure` prints them; channels in configuration order.
nlohmann::ordered_json MeasurementJson(const CPowerMeasurement::SResult& result, const std::vector<CAnalogObj*>& channels);
