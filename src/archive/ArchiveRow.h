#pragma once

#include "archive/FileNameFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One channel of an indexed record, as the table `channels` keeps it.
struct SArchiveChannel {
    std::int64_t index = 0;  // the configuration's channel number
    std::string name;
    std::string unit;
    std::string phase;
    std::string circuit;
    std::string kind;  // voltage, current, frequency, other or status
};

// What the index keeps of one record file: one row of the table `records` and its channels. A file that
// cannot be read has its code and no record fields.
struct SArchiveRow {
    std::string pathBytes;  // the path as the file system holds it
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t dataSize = -1;  // -1: no data file beside it
    std::int64_t dataMtimeNs = 0;

    bool loaded = false;
    std::string station;
    std::string device;
    std::string revision;
    std::string start;    // ISO 8601
    std::string trigger;  // ISO 8601
    double rate = 0.0;
    std::int64_t samples = 0;
    std::int64_t analog = 0;
    std::int64_t status = 0;
    std::optional<double> duration;  // seconds from the first sample to the last
    std::string reading = "none";    // strict, tolerant or none
    int code = 0;
    std::int64_t repairs = 0;
    std::string encoding;
    std::optional<CFileNameFields> name;
    std::optional<std::string> faultType;
    std::optional<double> inceptionMs;
    std::optional<double> durationMs;
    std::optional<double> peakCurrent;  // the largest magnitude of any current, secondary amperes
    std::vector<SArchiveChannel> channels;
};
