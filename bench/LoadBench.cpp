// Loading and cursor moves on generated records, each against its baseline in the same run:
// the literal per-sample algorithm, and a bare decode of the data file.
#include "BenchRecords.h"
#include "RatioReporter.h"

#include "model/AnalogObj.h"
#include "platform/File.h"
#include "record/ComtradeAssay.h"
#include "support/ReferenceAnalysis.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

namespace {

CBenchRecords g_records;

std::string DataPath(const std::string& cfg)
{
    return cfg.substr(0, cfg.size() - 3) + "dat";
}

std::vector<char> ReadAll(const std::string& path)
{
    CFile file;
    std::vector<char> bytes;
    if (!file.Open(path) || !file.ReadAll(bytes))
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

void Load(benchmark::State& state, const std::string& cfg)
{
    for (auto _ : state) {
        CComtradeAssay record;
        const int code = record.Load(cfg);
        if (code != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(record.AnalogChannels().front()->m_dMaxRms);
    }
}

// The literal path: the configuration through the same parser, then per sample and analog channel a
// heap value record with its arrays, the window shifted and analysed with a sine and a cosine per product.
void LoadReference(benchmark::State& state, const std::string& cfg)
{
    for (auto _ : state) {
        CComtradeAssay record;
        CFile file;
        file.Open(cfg);
        record.Reset();
        if (record.LoadConfig(file) != 0)
            state.SkipWithError("config failed");
        const std::vector<char> dat = ReadAll(DataPath(cfg));
        const std::vector<CAnalogObj*> analog = record.AnalogChannels();
        std::vector<std::unique_ptr<CReferenceChannel>> channels;
        for (const CAnalogObj* ch : analog)
            channels.push_back(std::make_unique<CReferenceChannel>(ch->GetA(), ch->GetB(), record.m_nSamplesPerCycle, record.m_nMaxHarmonic));
        const size_t A = analog.size();
        const size_t D = static_cast<size_t>(record.m_nDigitalCh);
        const size_t R = 8 + 2 * A + 2 * ((D + 15) / 16);
        for (size_t p = 0; p + R <= dat.size(); p += R) {
            std::uint32_t sample = 0, time = 0;
            std::memcpy(&sample, dat.data() + p, 4);
            std::memcpy(&time, dat.data() + p + 4, 4);
            for (size_t c = 0; c < A; ++c) {
                std::int16_t v = 0;
                std::memcpy(&v, dat.data() + p + 8 + 2 * c, 2);
                channels[c]->Push(sample, time, v);
            }
        }
        benchmark::DoNotOptimize(channels.front()->m_dMaxRms);
    }
}

// Read the file and turn every sample into an integer array, nothing else.
void DecodeBinary(benchmark::State& state, const std::string& cfg)
{
    CComtradeAssay record;
    CFile file;
    file.Open(cfg);
    record.LoadConfig(file);
    const size_t A = static_cast<size_t>(record.m_nAnalogCh);
    const size_t D = static_cast<size_t>(record.m_nDigitalCh);
    const size_t R = 8 + 2 * A + 2 * ((D + 15) / 16);
    for (auto _ : state) {
        const std::vector<char> dat = ReadAll(DataPath(cfg));
        const size_t n = dat.size() / R;
        std::vector<std::vector<int>> values(A + D, std::vector<int>());
        for (auto& v : values)
            v.reserve(n);
        for (size_t r = 0; r < n; ++r) {
            const char* p = dat.data() + r * R;
            for (size_t c = 0; c < A; ++c) {
                std::int16_t v = 0;
                std::memcpy(&v, p + 8 + 2 * c, 2);
                values[c].push_back(v);
            }
            for (size_t d = 0; d < D; ++d) {
                std::uint16_t w = 0;
                std::memcpy(&w, p + 8 + 2 * A + 2 * (d / 16), 2);
                values[A + d].push_back((w >> (d % 16)) & 1);
            }
        }
        benchmark::DoNotOptimize(values.back().data());
    }
}

void DecodeAscii(benchmark::State& state, const std::string& cfg)
{
    for (auto _ : state) {
        const std::vector<char> dat = ReadAll(DataPath(cfg));
        std::vector<std::vector<int>> values;
        const char* p = dat.data();
        const char* end = p + dat.size();
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (nl == nullptr)
                break;
            size_t field = 0;
            for (const char* f = p; f < nl; ++field) {
                long long v = 0;
                const auto res = std::from_chars(f, nl, v);
                if (field >= 2) {
                    if (values.size() < field - 1)
                        values.resize(field - 1);
                    values[field - 2].push_back(static_cast<int>(v));
                }
                const char* comma = static_cast<const char*>(std::memchr(res.ptr, ',', static_cast<size_t>(nl - res.ptr)));
                if (comma == nullptr)
                    break;
                f = comma + 1;
            }
            p = nl + 1;
        }
        benchmark::DoNotOptimize(values.back().data());
    }
}

void CursorMove(benchmark::State& state, const std::string& cfg)
{
    CComtradeAssay record;
    if (record.Load(cfg) != 0) {
        state.SkipWithError("load failed");
        return;
    }
    const std::vector<CAnalogObj*> analog = record.AnalogChannels();
    std::mt19937 rng(5);
    const int n = analog.front()->GetValueCount();
    for (auto _ : state) {
        const int sample = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
        for (CAnalogObj* ch : analog) {
            ch->m_nCursor1Sample = sample;
            ch->UpdateCursorValues(1);
            ch->UpdateHarmonicPercent(1);
        }
        benchmark::DoNotOptimize(analog.back()->m_dRms);
    }
}


}  // namespace

int main(int argc, char** argv)
{
    const char* folder = std::getenv("ONDALIS_BENCH_DIR");
    g_records = CBenchRecords::Make(folder != nullptr ? folder : (std::filesystem::temp_directory_path() / "ondalis-bench").string());

    benchmark::RegisterBenchmark("relay/load", Load, g_records.relay)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("relay/literal", LoadReference, g_records.relay)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("dfr-binary/load", Load, g_records.dfrBinary)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("dfr-binary/decode", DecodeBinary, g_records.dfrBinary)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("dfr-ascii/load", Load, g_records.dfrAscii)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("dfr-ascii/decode", DecodeAscii, g_records.dfrAscii)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("dfr-binary/cursor-move", CursorMove, g_records.dfrBinary)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto ratio = [&](const char* a, const char* b) { return reporter.Ratio(a, b); };
    std::cout << "\nratios (one run):\n"
              << "  relay literal / load            " << ratio("relay/literal", "relay/load") << "  (target >= 100)\n"
              << "  dfr binary load / bare decode   " << ratio("dfr-binary/load", "dfr-binary/decode") << "  (target <= 3)\n"
              << "  dfr ascii load / bare decode    " << ratio("dfr-ascii/load", "dfr-ascii/decode") << "  (target <= 3)\n"
              << "  dfr cursor move, 64 channels    " << reporter.Seconds("dfr-binary/cursor-move") * 1e3 << " ms  (target < 2)\n";
    benchmark::Shutdown();
    return 0;
}
