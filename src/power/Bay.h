#pragma once

#include "power/LineData.h"

#include <optional>
#include <string>

// A voltage set and a current set that measure one line, with the line's data when known. A set
// name that names no set leaves the bay without it.
class CBay {
public:
    std::string m_strName;
    std::string m_strVoltage;
    std::string m_strCurrent;
    std::optional<CLineData> m_line;
};
