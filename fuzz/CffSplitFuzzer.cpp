// A single-file record (.cff) on any bytes: sections within the bytes given, then the whole tolerant
// load of the file to a known code.
#include "FuzzScratch.h"

#include "model/AnalogObj.h"
#include "record/CffFile.h"
#include "record/ComtradeAssay.h"
#include "record/LoadError.h"
#include "record/RepairList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    CCffFile cff;
    const bool split = cff.Split(text, size);
    FuzzRequire(cff.Cfg().size() + cff.Inf().size() + cff.Hdr().size() <= size, "text sections within the bytes");
    // Base64 gives three bytes for four.
    FuzzRequire(cff.Dat().size() <= size, "data section within the bytes");
    (void)cff.Repairs().Texts();
    if (!split)
        return 0;

    static const CFuzzScratch scratch;
    const std::string path = scratch.Write("rec.cff", data, size);
    CComtradeAssay record;
    CRepairList repairs;
    const int code = record.LoadTolerant(path, repairs);
    FuzzRequire(IsKnownLoadCode(code), "load code known");
    (void)repairs.Texts();
    if (code != 0) {
        (void)CLoadError::Describe(record, code).PlaceText();
        return 0;
    }
    for (const CAnalogObj* ch : record.AnalogChannels())
        FuzzRequire(!(ch->GetRawValueMin() > ch->GetRawValueMax()), "raw range in order");
    record.DeleteGroups();
    return 0;
}
