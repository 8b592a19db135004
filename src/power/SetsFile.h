#pragma once

#include "power/PowerSystem.h"

#include <string>
#include <vector>

// The sets file: {"sets": [{"name", "quantity", "circuit", "phases": {"A", "B", "C"[, "N"]: channel
// name}}], "bays": [{"name", "voltage", "current", "line": [R1, X1, R0, X0, km]}]}.
class CSetsFile {
public:
    // The system the text describes over the record's analog channel names; false with a one-line
    // reason in `error` when the text is not such a file. A phase naming no channel is left absent,
    // so the set reports it missing.
    static bool Parse(const std::string& text, const std::vector<std::string>& channelNames, CPowerSystem& system,
                      std::string& error);
    // The system as such a file, the channels by their names; what Parse reads back as the same system.
    static std::string Write(const CPowerSystem& system, const std::vector<std::string>& channelNames);
};
