#pragma once

#include "record/TextEncoding.h"

#include <optional>
#include <string>
#include <vector>

// One sampling rate of a configuration and the number of the last sample taken at it.
struct SSampleRate {
    double rate = 0.0;
    long long lastSample = 0;
};

enum class EDataType : int { Ascii = 0, Binary = 1, Binary32 = 2, Float32 = 3 };

// What a tolerant reading of a configuration found that the strict record model cannot hold:
// every rate line, the data type as written, the revision, and the 2013 lines after the trigger time.
struct SConfigExtras {
    int revision = 1991;                      // 1991, 1999 or 2013
    EDataType dataType = EDataType::Ascii;
    std::string encoding = CTextEncoding::kUtf8;  // of the texts, an iconv name
    int rateCount = 0;                        // nrates as written; 0 means the time stamps alone count
    long long rateCountLine = 0;              // its line number
    std::vector<SSampleRate> rates;           // every rate line read
    std::optional<double> timeMult;           // the multiplier line, when read
    // The 2013 lines, each kept as written and parsed where it reads; none is required.
    std::optional<std::string> timeCode;      // offset of the time stamps from UTC, e.g. "-5h30"
    std::optional<std::string> localCode;     // offset of local time from UTC
    std::optional<int> timeCodeMinutes;       // timeCode in minutes, when it reads
    std::optional<int> localCodeMinutes;
    std::optional<std::string> timeQuality;   // tmq code as written
    std::optional<int> timeQualityValue;      // its hexadecimal value
    std::optional<int> leapSecond;            // 0 to 3

    // True when the rates differ, so that one rate and one window length do not describe the samples.
    bool HasRateChanges() const
    {
        for (const SSampleRate& r : rates)
            if (r.rate != rates.front().rate)
                return true;
        return false;
    }
};
