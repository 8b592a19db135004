// The power measurements over one second of the "dfr" record against the analysis `analyse` runs at
// the same samples.
#include "BenchRecords.h"
#include "RatioReporter.h"

#include "cli/RecordReport.h"
#include "power/PhaseSetFinder.h"
#include "power/PowerMeasurement.h"
#include "record/ComtradeAssay.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

// Times two ways of evaluating the same second of samples and prints how many times longer the
// first takes than the second. The main function fills these shared records before the benchmarks
// run; each benchmark then loads the binary one for itself outside the timed loop, and the
// reporter keeps the times for the ratio.
CBenchRecords g_records;
constexpr int kFirst = 40001;  // a second in the middle of the record, at 10 kHz
constexpr int kCount = 10000;

void Measure(benchmark::State& state)
{
    CComtradeAssay record;
    if (record.Load(g_records.dfrBinary) != 0) {
        state.SkipWithError("load failed");
        return;
    }
    const CPowerSystem system = CPhaseSetFinder::Find(record);
    const CPowerMeasurement measurement(record, system);
    // The phase sets are found once, before timing starts, so the figure covers only the work per
    // sample, for samples 40001 to 50000.
    for (auto _ : state)
        for (int s = kFirst; s < kFirst + kCount; ++s)
            benchmark::DoNotOptimize(measurement.Measure(s, {}));
    state.counters["sets"] = static_cast<double>(system.m_arrSets.size());
}

void Analyse(benchmark::State& state)
{
    CComtradeAssay record;
    if (record.Load(g_records.dfrBinary) != 0) {
        state.SkipWithError("load failed");
        return;
    }
    for (auto _ : state)
        for (int s = kFirst; s < kFirst + kCount; ++s)
            benchmark::DoNotOptimize(CRecordReport::Analysis(record, s, false));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string dir = CBenchRecords::Folder();
    g_records = CBenchRecords::Make(dir);
    // One iteration already covers 10000 samples, so the count is fixed at one.
    benchmark::RegisterBenchmark("dfr-binary/measure-1s", Measure)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("dfr-binary/analyse-1s", Analyse)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These names must equal the registered ones, without the iterations suffix; a name with no
    // recorded run gives 0.
    std::cout << "\nratio (one run):\n  measure / analyse over one second  "
              << reporter.Ratio("dfr-binary/measure-1s", "dfr-binary/analyse-1s") << "  (target <= 2)\n";
    benchmark::Shutdown();
    return 0;
}
