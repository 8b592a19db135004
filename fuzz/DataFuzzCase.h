#pragma once

#include "record/ConfigExtras.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One input of a data reader's fuzzer: its first byte chooses the reading and one of a few fixed small
// configurations of the reader's type, the rest is the data file.
//   bit 0     tolerant reading (always for BINARY32 and FLOAT32, which only it reads)
//   bits 1-2  the configuration: one rate; no rates (the time stamps count); two rates and 17 status
//             channels; the oldest revision (2013 with its time lines for the 4-byte types)
//   bit 3     the data decoded in small pieces, as a large file is across threads
//   bits 4-7  where the cursors stand afterwards
class CDataFuzzCase {
public:
    static constexpr int kVariants = 4;

    // The configuration text of a variant for a data type.
    static std::string Config(EDataType type, int variant);
    // Reads one input; aborts when a promise of the readers is broken.
    static void Run(EDataType type, const std::uint8_t* data, std::size_t size);
};
