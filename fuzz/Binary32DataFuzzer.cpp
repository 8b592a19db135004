// The BINARY32 data reader on a fixed small configuration and fuzzed data.
#include "DataFuzzCase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDataFuzzCase::Run(EDataType::Binary32, data, size);
    return 0;
}
