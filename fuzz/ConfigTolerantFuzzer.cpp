// The tolerant configuration reading on any bytes: rewritten lines the strict steps read to a known
// code, no more lines than the text holds, and every configuration the strict reading takes is taken.
#include "FuzzScratch.h"

#include "platform/File.h"
#include "record/ComtradeAssay.h"
#include "record/LoadError.h"
#include "record/TolerantConfig.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Bytes the tolerant reading drops or re-encodes make the two readings differ by design.
bool IsPlainText(const std::uint8_t* data, std::size_t size)
{
    return std::all_of(data, data + size, [](std::uint8_t c) { return c == '\n' || (c >= 0x20 && c < 0x7F); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    CTolerantConfig config;
    config.Read(text, size, 1 + static_cast<long long>(size % 3));
    const std::size_t textLines = 1 + static_cast<std::size_t>(std::count(text, text + size, '\n'));
    FuzzRequire(config.Lines().size() <= textLines, "no more rewritten lines than lines");
    (void)config.Repairs().Texts();

    CComtradeAssay record;
    record.Reset();
    record.m_bTolerantData = true;
    record.m_configExtras = config.Extras();
    const int code = record.ParseConfigLines(config.Lines());
    FuzzRequire(IsKnownLoadCode(code), "tolerant configuration code known");
    if (code != 0)
        (void)CLoadError::Describe(record, code).PlaceText();
    record.DeleteGroups();

    if (code != 0 && size > 0 && IsPlainText(data, size)) {
        static const CFuzzScratch scratch;
        CFile file;
        FuzzRequire(file.Open(scratch.Write("rec.cfg", data, size)), "configuration opens");
        CComtradeAssay strict;
        strict.Reset();
        FuzzRequire(strict.LoadConfig(file) != 0, "what the strict reading takes, the tolerant takes");
        strict.DeleteGroups();
    }
    return 0;
}
