// Indexing 1,000 small records on every core against `ondalis-cli info` run once per record in a shell
// loop, as a folder is summarised without the index.
#include "BenchRecords.h"
#include "RatioReporter.h"

#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveIndexer.h"
#include "cli/RecordGenerator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// The names rec0 to rec999 and the seeds follow from this count. Lowering it leaves the records
// already written in the folder, where the shell loop still picks them up.
constexpr int kRecords = 1000;
std::string g_folder;
std::string g_db;

// 1,000 records of 8 analog and 8 status channels, 1920 Hz, a quarter second: made once.
void MakeRecords(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kRecords; ++i) {
        const std::string base = folder + "/rec" + std::to_string(i);
        // A record whose .cfg exists is kept, so a later run starts quickly. New settings below do
        // not reach records already on disk until the folder is emptied.
        if (std::filesystem::exists(base + ".cfg"))
            continue;
        CGenerateSettings settings;
        settings.m_dDuration = 0.25;
        // Seeds run from 1 to 1000, fixed by the index, so rec0 is made with seed 1 whenever it
        // has to be made again.
        settings.m_nSeed = static_cast<std::uint64_t>(i + 1);
        CRecordGenerator(settings).WriteFiles(base);
    }
}

void IndexAllCores(benchmark::State& state)
{
    std::size_t indexed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second and third iterations would open the database that the one before
        // left behind instead of starting with none.
        std::filesystem::remove(g_db);
        state.ResumeTiming();
        CArchiveDatabase db(g_db, CArchiveDatabase::EMode::Write);
        indexed = CArchiveIndexer(db, 0).Run({g_folder}).indexed;
    }
    state.counters["records"] = static_cast<double>(indexed);
}

void InfoLoop(benchmark::State& state)
{
    // The quotes keep spaces in the paths from splitting them, while the pattern stays outside so
    // that the shell expands it.
    const std::string loop = "for f in '" + g_folder + "'/*.cfg; do '" ONDALIS_CLI_PATH "' info \"$f\" > /dev/null; done";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(loop.c_str()));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string dir = CBenchRecords::Folder();
    g_folder = dir + "/archive-1000";
    g_db = dir + "/archive-1000.sqlite";
    MakeRecords(g_folder);
    benchmark::RegisterBenchmark("archive/index-all-cores", IndexAllCores)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("archive/info-per-record-loop", InfoLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << "\nratio (one run):\n  info loop / index on all cores  "
              << reporter.Ratio("archive/info-per-record-loop", "archive/index-all-cores") << "  (target >= 20)\n";
    benchmark::Shutdown();
    return 0;
}
