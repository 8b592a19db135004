// The strict configuration reading on any bytes: a code it knows, and a record it can take apart.
#include "FuzzScratch.h"

#include "platform/File.h"
#include "record/ComtradeAssay.h"
#include "record/LoadError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzScratch scratch;
    const std::string path = scratch.Write("rec.cfg", data, size);
    CFile file;
    FuzzRequire(file.Open(path), "configuration opens");
    CComtradeAssay record;
    record.Reset();
    const int code = record.LoadConfig(file);
    FuzzRequire(IsKnownLoadCode(code), "configuration code known");
    if (code != 0) {
        // What the viewer shows of the failure.
        (void)CLoadError::Describe(record, code).PlaceText();
    } else {
        (void)record.GetRecordInfo();
        (void)record.AnalogChannels();
        (void)record.DigitalChannels();
    }
    record.DeleteGroups();
    return 0;
}
