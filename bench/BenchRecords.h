#pragma once

#include <string>

// The generated records the benchmarks measure, written once into a folder of their own.
struct CBenchRecords {
    std::string relay;      // 16 analog, 32 digital, 4000 Hz, 60 Hz, 2 s, BINARY
    std::string dfrBinary;  // 64 analog, 64 digital, 10 kHz, 50 Hz, 20 s, BINARY
    std::string dfrAscii;   // the same in ASCII

    // Generates what is missing under folder and returns the paths of the configuration files.
    static CBenchRecords Make(const std::string& folder);
};
