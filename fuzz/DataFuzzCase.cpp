/*
 * Turns one fuzz input into a configuration and data file pair, loads it, and aborts when the
 * outcome breaks a rule. Run takes the choices from the first byte, has Config build a well-formed
 * text for them, and writes the remaining bytes as the data. A refused load ends there once its
 * failure has been described; a loaded record also has its raw ranges checked and its cursor
 * values worked out.
 */
#include "DataFuzzCase.h"

#include "FuzzScratch.h"

#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "record/LoadError.h"
#include "record/RepairList.h"

#include <cmath>

namespace {

const char* TypeName(EDataType type)
{
    switch (type) {
    case EDataType::Ascii: return "ASCII";
    case EDataType::Binary: return "BINARY";
    case EDataType::Binary32: return "BINARY32";
    case EDataType::Float32: return "FLOAT32";
    }
    return "";
}

bool IsWide(EDataType type)
{
    return type == EDataType::Binary32 || type == EDataType::Float32;
}

}  // namespace

// The counts line must agree with the channel lines below it: variant 2 has 17 status channels, so
// it reads "20,3A,17D". In binary data 17 status bits need a second 16-bit word.
std::string CDataFuzzCase::Config(EDataType type, int variant)
{
    const bool wide = IsWide(type);
    const bool oldest = variant == 3;
    const int digital = variant == 2 ? 17 : 2;
    std::string revision = wide ? "2013" : (oldest ? "1991" : "1999");
    std::string cfg = "Fuzz station,Fuzz device," + revision + "\r\n";
    cfg += std::to_string(3 + digital) + ",3A," + std::to_string(digital) + "D\r\n";
    // Signed, unsigned (its minimum not below 0) and offset channels, primary and secondary.
    cfg += "1,IA,A,Bay 1,A,0.01,0,0,-32767,32767,1200,5,S\r\n";
    cfg += "2,IB,B,Bay 1,A,0.01,0,0,0,65535,1200,5,S\r\n";
    cfg += "3,VA,A,Bay 1,kV,0.0001,0.5,0,-32767,32767,154,0.11,P\r\n";
    for (int d = 1; d <= digital; ++d)
        cfg += std::to_string(d) + ",S" + std::to_string(d) + ",,Bay 1," + std::to_string(d % 2) + "\r\n";
    cfg += oldest ? "50\r\n" : "60\r\n";
    // All variants end at sample 36. Variant 2 changes rate on the way: 1200 up to sample 18, then
    // 600.
    if (variant == 1)
        cfg += "0\r\n0,36\r\n";
    else if (variant == 2)
        cfg += "2\r\n1200,18\r\n600,36\r\n";
    else
        cfg += oldest ? "1\r\n4000,36\r\n" : "1\r\n1200,36\r\n";
    cfg += "01/01/2000,00:00:00.000000\r\n01/01/2000,00:00:00.010000\r\n";
    cfg += std::string(TypeName(type)) + "\r\n";
    // The 1991 form ends at the data type; the later ones need this time multiplier line.
    if (!oldest || wide)
        cfg += "1\r\n";
    if (wide && oldest)
        cfg += "-5h30,0\r\nB,3\r\n";
    return cfg;
}

void CDataFuzzCase::Run(EDataType type, const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    // For example 0x8D gives the tolerant reading (bit 0), variant 2 ((0x8D >> 1) & 3), small
    // pieces (bit 3) and cursor step 8.
    const std::uint8_t control = data[0];
    const int variant = (control >> 1) & 3;
    // The strict reading has one rate line and no 4-byte types.
    const bool tolerant = (control & 1) != 0 || IsWide(type) || variant == 2;

    static const CFuzzScratch scratch;
    const std::string cfgPath = scratch.Write("rec.cfg", Config(type, variant));
    // The load is given just the configuration's path, so the data file must share its base name.
    // A one-byte input leaves this file empty.
    scratch.Write("rec.dat", data + 1, size - 1);

    CComtradeAssay record;
    record.SetReadChunkBytes((control & 8) != 0 ? 97 : 0);
    CRepairList repairs;
    const int code = tolerant ? record.LoadTolerant(cfgPath, repairs) : record.Load(cfgPath);
    FuzzRequire(IsKnownLoadCode(code), "load code known");
    // Codes 1 to 27 would mean the configuration was refused, which fuzzed data must not bring
    // about.
    FuzzRequire(code <= 0 || code >= 28, "the fixed configuration reads");
    (void)repairs.Texts();
    if (code != 0) {
        (void)CLoadError::Describe(record, code).PlaceText();
        return;
    }
    const int samples = record.Timeline().GetCount();
    // With 36 samples and step 8 the first cursor stands at 8 * 36 / 15 = 19 and the second,
    // mirrored, at 36 - 1 - 19 = 16.
    const int cursor = samples == 0 ? 0 : (control >> 4) * samples / 15;
    for (CAnalogObj* ch : record.AnalogChannels()) {
        // Written as a negated comparison, so a NaN limit passes.
        FuzzRequire(!(ch->GetRawValueMin() > ch->GetRawValueMax()), "raw range in order");
        ch->m_nCursor1Sample = cursor;
        ch->m_nCursor2Sample = samples - 1 - cursor;
        ch->UpdateCursorValues(1);
        ch->UpdateCursorValues(2);
    }
    record.DeleteGroups();
}
