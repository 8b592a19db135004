#pragma once

#include "power/DisturbanceSummary.h"

#include <nlohmann/json.hpp>

class CCommandLine;

// The JSON object `summary` prints for one record.
nlohmann::ordered_json SummaryJson(const CDisturbanceSummary::SResult& summary);

// `ondalis-cli summary FILE.cfg [FILE.cfg ...] [--jsonl] [--tolerant] [--sets FILE.json]
// [--line R1,X1,R0,X0[,KM]]`: what happened in a record as one JSON object; with several records or
// --jsonl one line of JSON per record, as `info` gives them.
void AddSummaryCommand(CCommandLine& line);
