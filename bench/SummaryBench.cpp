// `summary` of the "dfr" record against its load as `info` makes it: each reads the record, then one
// writes its description and the other works out what happened in it.
#include "BenchRecords.h"
#include "RatioReporter.h"

#include "cli/JsonWriter.h"
#include "cli/RecordReport.h"
#include "power/DisturbanceSummary.h"
#include "power/PhaseSetFinder.h"
#include "record/ComtradeAssay.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

// Filled by main before the benchmarks run, since they take the record's path from it.
CBenchRecords g_records;

void Info(benchmark::State& state)
{
    // The load is inside the loop here and in Summary, so its time counts in both and the ratio
    // main prints compares the whole work of the two.
    for (auto _ : state) {
        CComtradeAssay record;
        if (record.Load(g_records.dfrBinary) != 0) {
            state.SkipWithError("load failed");
            return;
        }
        std::size_t bytes = 0;
        // The sink adds up the lengths and drops the text, so the time holds the making of the
        // JSON but no file or terminal output. It returns true whatever the piece.
        CJsonWriter out([&bytes](std::string_view piece) { return bytes += piece.size(), true; }, 2);
        out.BeginObject();
        CRecordReport::WriteInfo(record, out);
        out.EndObject();
        benchmark::DoNotOptimize(out.Finish());
        benchmark::DoNotOptimize(bytes);
    }
}

void Summary(benchmark::State& state)
{
    std::size_t events = 0;
    for (auto _ : state) {
        CComtradeAssay record;
        if (record.Load(g_records.dfrBinary) != 0) {
            state.SkipWithError("load failed");
            return;
        }
        const CPowerSystem system = CPhaseSetFinder::Find(record);
        const CDisturbanceSummary::SResult result = CDisturbanceSummary(record, system).Summarise();
        // Overwritten on each pass; every pass reads the same file, so the last count is the one
        // reported.
        events = result.events.Events().size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["events"] = static_cast<double>(events);
}

// The summary alone, on a record already read.
void SummaryOnly(benchmark::State& state)
{
    // Loaded, and searched for phase sets, before the loop, so that neither is timed.
    CComtradeAssay record;
    if (record.Load(g_records.dfrBinary) != 0) {
        state.SkipWithError("load failed");
        return;
    }
    const CPowerSystem system = CPhaseSetFinder::Find(record);
    for (auto _ : state)
        benchmark::DoNotOptimize(CDisturbanceSummary(record, system).Summarise());
    // Counts the sets that are not voltage sets: two voltage and three current sets give 3.
    state.counters["current sets"] = 0;
    for (const CPhaseSet& set : system.m_arrSets)
        state.counters["current sets"] += set.IsVoltage() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string dir = CBenchRecords::Folder();
    g_records = CBenchRecords::Make(dir);
    // A fixed count of five passes replaces the library's own choice of how long to repeat.
    benchmark::RegisterBenchmark("dfr-binary/info", Info)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("dfr-binary/summary", Summary)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("dfr-binary/summary-after-load", SummaryOnly)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The target is only printed: main returns 0 whatever the ratio comes to.
    std::cout << "\nratio (one run):\n  summary / info on dfr  "
              << reporter.Ratio("dfr-binary/summary", "dfr-binary/info") << "  (target <= 2)\n";
    benchmark::Shutdown();
    return 0;
}
