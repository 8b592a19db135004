// The measurements and the disturbance summary on a decoded record: a fixed configuration of one bay
// (three voltages, three currents and the neutral, a trip and a breaker contact) over fuzzed ASCII data.
//   byte 0: bit 0 the tolerant reading, bit 1 line data on the bay, bits 2-7 where the cursor stands
#include "FuzzScratch.h"

#include "power/DisturbanceSummary.h"
#include "power/LineData.h"
#include "power/PhaseSetFinder.h"
#include "power/PowerMeasurement.h"
#include "record/ComtradeAssay.h"
#include "record/RepairList.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

std::string Config()
{
    std::string cfg = "Fuzz station,Fuzz relay,1999\n9,7A,2D\n";
    const char* names[] = {"VA", "VB", "VC", "IA", "IB", "IC", "IN"};
    const char* phases[] = {"A", "B", "C", "A", "B", "C", "N"};
    for (int c = 0; c < 7; ++c) {
        const bool voltage = c < 3;
        cfg += std::to_string(c + 1) + "," + names[c] + "," + phases[c] + ",Line 1," + (voltage ? "V" : "A") + "," +
               (voltage ? "0.01" : "0.001") + ",0,0,-32767,32767," + (voltage ? "132000,110" : "1200,1") + ",S\n";
    }
    cfg += "1,TRIP,,Line 1,0\n2,CB 52a,,Line 1,1\n50\n1\n1000,120\n";
    cfg += "01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.100000\nASCII\n1\n";
    return cfg;
}

// A missing value passes and so does an infinite one; only NaN aborts.
void Require(const std::optional<double>& value, const char* what)
{
    FuzzRequire(!value || !std::isnan(*value), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    static const CFuzzScratch scratch;
    // Written once per process, as the configuration never varies; each input replaces just the
    // data file. The folder above must be declared first, because this initialiser writes into it.
    static const std::string cfgPath = scratch.Write("rec.cfg", Config());
    scratch.Write("rec.dat", data + 1, size - 1);

    CComtradeAssay record;
    CRepairList repairs;
    const int code = (control & 1) != 0 ? record.LoadTolerant(cfgPath, repairs) : record.Load(cfgPath);
    FuzzRequire(IsKnownLoadCode(code), "load code known");
    // Being refused with a known code is an ordinary outcome for fuzzed data, so the input ends
    // here without a failure.
    if (code != 0)
        return 0;
    CPowerSystem system = CPhaseSetFinder::Find(record);
    if ((control & 2) != 0)
        system.FillLine(CLineData(0.5, 5.0, 1.5, 15.0, 40.0));
    const int samples = record.Timeline().GetCount();
    const CPowerMeasurement measurement(record, system);
    CPowerMeasurement::SOptions options;
    // Without samples there is no first or last position to measure at, but the summary below
    // still runs.
    if (samples > 0) {
        // The six bits give 0 to 63, so the position stays below the sample count: 63 * 120 / 64 =
        // 118.
        const int at = (control >> 2) * samples / 64;
        options.prefaultSample = static_cast<int>(record.Timeline().GetSample(0));
        // The chosen place and both ends of the record, where a window around the sample has the
        // least data. Measure takes sample numbers, so each position goes through the timeline
        // first.
        for (const int position : {at, samples - 1, 0}) {
            const CPowerMeasurement::SResult result = measurement.Measure(static_cast<int>(record.Timeline().GetSample(position)), options);
            Require(result.frequency.hz, "a frequency is a number or none");
        }
    }
    (void)CDisturbanceSummary(record, system).Summarise();
    return 0;
}
