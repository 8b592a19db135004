#pragma once

#include <string>

// The generated records the benchmarks measure, written once into a folder of their own.
struct CBenchRecords {
    std::string relay;      // 16 analog, 32 digital, 4000 Hz, 60 Hz, 2 s, BINARY
    std::string dfrBinary;  // 64 analog, 64 digital, 10 kHz, 50 Hz, 20 s, BINARY
    std::string dfrAscii;   // the same in ASCII

    // Where the records are kept: $ONDALIS_BENCH_DIR, else ondalis-bench in the temporary folder.
    static std::string Folder();
    // Generates what is missing under folder and returns the paths of the configuration files.
    static CBenchRecords Make(const std::string& folder);
    // 16 analog and 16 digital channels, 10 kHz, 50 Hz, BINARY, the given seconds long (600 s: 6,000,000
    // samples, 252 MB, as `ondalis-cli generate BASE --analog 16 --digital 16 --rate 10000 --frequency 50
    // --duration 600 --type binary` writes it), generated under folder when missing; the configuration's path.
    static std::string MakeSixteenBySixteen(const std::string& folder, int seconds);
    // The same record in ASCII (600 s: about 0.6 GB).
    static std::string MakeSixteenBySixteenAscii(const std::string& folder, int seconds);
};
