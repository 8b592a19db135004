// The ASCII data reader on a fixed small configuration and fuzzed data.
#include "DataFuzzCase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDataFuzzCase::Run(EDataType::Ascii, data, size);
    return 0;
}
