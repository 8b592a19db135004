// Loading and cursor moves on generated records, each against its baseline in the same run:
// the literal per-sample algorithm, and a bare decode of the data file.
#include "BenchRecords.h"
#include "RatioReporter.h"

#include "model/AnalogObj.h"
#include "platform/File.h"
#include "platform/MappedFile.h"
#include "platform/ParallelRunner.h"
#include "record/ComtradeAssay.h"
#include "support/ReferenceAnalysis.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <tuple>

namespace {

// These paths are set by main before the benchmarks are registered, since registration takes them
// as arguments.
CBenchRecords g_records;
std::string g_longBinary;
std::string g_longAscii;

std::string DataPath(const std::string& cfg)
{
    // Cuts the last three characters and keeps the dot, so relay.cfg becomes relay.dat. The
    // extension must have three letters.
    return cfg.substr(0, cfg.size() - 3) + "dat";
}

std::vector<char> ReadAll(const std::string& path)
{
    CFile file;
    std::vector<char> bytes;
    // Nothing here catches the exception, so an unreadable file ends the run instead of giving a
    // time for no data.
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
        // Asking for the largest RMS ties the analysis to the measured work, in contrast to
        // ReadOnly, which defers it.
        benchmark::DoNotOptimize(record.AnalogChannels().front()->GetMaxRms());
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
        // The configuration is parsed directly and not through Load, so the record is reset by
        // hand first.
        record.Reset();
        if (record.LoadConfig(file) != 0)
            state.SkipWithError("config failed");
        const std::vector<char> dat = ReadAll(DataPath(cfg));
        const std::vector<CAnalogObj*> analog = record.AnalogChannels();
        // Built anew in each iteration, so that the windows and maxima of one pass do not leak
        // into the next.
        std::vector<std::unique_ptr<CReferenceChannel>> channels;
        for (const CAnalogObj* ch : analog)
            channels.push_back(std::make_unique<CReferenceChannel>(ch->GetA(), ch->GetB(), record.m_nSamplesPerCycle, record.m_nMaxHarmonic));
        const size_t A = analog.size();
        const size_t D = static_cast<size_t>(record.m_nDigitalCh);
        // Bytes per sample: 4 for the number, 4 for the time, 2 per analog value, and the status
        // bits packed 16 to a word, rounded up. The relay record with 16 analog and 32 digital
        // channels takes 8 + 32 + 4 = 44.
        const size_t R = 8 + 2 * A + 2 * ((D + 15) / 16);
        // The condition asks for a whole record, so a cut-off tail is left out and the reads below
        // stay inside the buffer.
        for (size_t p = 0; p + R <= dat.size(); p += R) {
            std::uint32_t sample = 0, time = 0;
            // memcpy reads from an offset of any alignment and takes the bytes in the machine's
            // own order.
            std::memcpy(&sample, dat.data() + p, 4);
            std::memcpy(&time, dat.data() + p + 4, 4);
            for (size_t c = 0; c < A; ++c) {
                std::int16_t v = 0;
                std::memcpy(&v, dat.data() + p + 8 + 2 * c, 2);
                // Samples must arrive in file order, as the channel shifts its window by one with
                // each push.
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
    // Parsed once ahead of the loop: the baseline times the data file alone.
    record.LoadConfig(file);
    const size_t A = static_cast<size_t>(record.m_nAnalogCh);
    const size_t D = static_cast<size_t>(record.m_nDigitalCh);
    // For the 64 + 64 channel record this gives 8 + 128 + 8 = 144 bytes.
    const size_t R = 8 + 2 * A + 2 * ((D + 15) / 16);
    for (auto _ : state) {
        const std::vector<char> dat = ReadAll(DataPath(cfg));
        // The division drops an incomplete record at the end.
        const size_t n = dat.size() / R;
        // Analog columns come first, then the digital ones from index A on. The room reserved
        // below spares the pushes any reallocation.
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
                // Channel d, counted from 0, sits in word d / 16 at bit d % 16, lowest bit first:
                // channel 20 is bit 4 of the second word.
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
            // A line counts once its line feed is found, so text after the last one is ignored.
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (nl == nullptr)
                break;
            size_t field = 0;
            for (const char* f = p; f < nl; ++field) {
                long long v = 0;
                const auto res = std::from_chars(f, nl, v);
                if (field >= 2) {
                    // The first line reveals the number of columns, without the configuration.
                    // Fields 0 and 1, the number and the time, are parsed but not kept. In
                    // "7,600,12,-5,1" field 2 grows the list to one column and stores 12, and
                    // field 4 grows it to three and stores 1.
                    if (values.size() < field - 1)
                        values.resize(field - 1);
                    values[field - 2].push_back(static_cast<int>(v));
                }
                // The search starts where the number ended. An empty field leaves the parser at
                // its comma with v still 0, and a carriage return before the line feed is passed
                // over because no comma follows.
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

// The load without the analysis: the data read into the channels, the window RMS left for later.
void ReadOnly(benchmark::State& state, const std::string& cfg)
{
    for (auto _ : state) {
        CComtradeAssay record;
        // Must precede Load, which would otherwise do the RMS analysis that this benchmark leaves
        // out.
        record.SetDeferMaxRms(true);
        if (record.Load(cfg) != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(record.Timeline().GetCount());
    }
}

// What a plain parallel decoder of the same file produces: per-channel columns, int16 per analog value,
// one byte per state, sample numbers and times as int64. Left uninitialised, so that the threads that
// fill them also fault their pages in.
template <typename T>
struct Column {
    std::unique_ptr<T[]> data;
    size_t size = 0;
    // new T[n] leaves integers unset, where std::vector would write zeros from the calling thread.
    // The old contents are dropped, not copied, and an element must be written before it is read.
    void Resize(size_t n) { data.reset(new T[n]), size = n; }
    T& operator[](size_t i) { return data[i]; }
};

struct PlainColumns {
    Column<std::int64_t> samples;
    Column<std::int64_t> times;
    std::vector<Column<std::int16_t>> analog;
    std::vector<Column<std::uint8_t>> states;

    void Resize(size_t n, size_t A, size_t D)
    {
        samples.Resize(n);
        times.Resize(n);
        analog.resize(A);
        for (auto& c : analog)
            c.Resize(n);
        states.resize(D);
        for (auto& c : states)
            c.Resize(n);
    }
};

struct Counts {
    size_t analog = 0;
    size_t digital = 0;
};

// Reads the channel counts from the configuration, ahead of the timed loops, for the two parallel
// decoders. It throws on failure, as there is no column layout without them.
Counts ChannelCounts(const std::string& cfg)
{
    CComtradeAssay record;
    CFile file;
    if (!file.Open(cfg) || record.LoadConfig(file) != 0)
        throw std::runtime_error("cannot read " + cfg);
    return {static_cast<size_t>(record.m_nAnalogCh), static_cast<size_t>(record.m_nDigitalCh)};
}

// The file mapped and decoded on all cores, record ranges side by side.
void ParallelDecodeBinary(benchmark::State& state, const std::string& cfg)
{
    const Counts counts = ChannelCounts(cfg);
    const size_t A = counts.analog;
    const size_t D = counts.digital;
    const size_t R = 8 + 2 * A + 2 * ((D + 15) / 16);
    for (auto _ : state) {
        CFile file;
        CMappedFile mapping;
        // Opened and mapped inside the loop, so that the cost of bringing the file's pages in
        // belongs to the decode.
        if (!file.Open(DataPath(cfg)) || !mapping.Map(file)) {
            state.SkipWithError("cannot map");
            return;
        }
        const size_t n = mapping.Size() / R;
        PlainColumns out;
        out.Resize(n, A, D);
        const char* data = mapping.Data();
        constexpr size_t kChunk = 65536;
        // Rounds up so that the remainder gets a chunk of its own. 200,000 samples make 4 chunks,
        // the last running from 196,608 to 200,000, where the minimum below stops it.
        RunParallel((n + kChunk - 1) / kChunk, [&](size_t chunk) {
            const size_t last = std::min(n, (chunk + 1) * kChunk);
            for (size_t r = chunk * kChunk; r < last; ++r) {
                const char* p = data + r * R;
                std::uint32_t sample = 0, time = 0;
                std::memcpy(&sample, p, 4);
                std::memcpy(&time, p + 4, 4);
                // The chunks cover separate ranges of r, so the threads fill the shared columns
                // without a lock.
                out.samples[r] = sample;
                out.times[r] = time;
                for (size_t c = 0; c < A; ++c)
                    std::memcpy(&out.analog[c][r], p + 8 + 2 * c, 2);
                for (size_t d = 0; d < D; ++d) {
                    std::uint16_t w = 0;
                    std::memcpy(&w, p + 8 + 2 * A + 2 * (d / 16), 2);
                    out.states[d][r] = static_cast<std::uint8_t>((w >> (d % 16)) & 1);
                }
            }
        }, nullptr);
        // Needs at least one digital channel, which the records registered in main have.
        benchmark::DoNotOptimize(out.states.back().data.get());
    }
}

// The file mapped and cut at line feeds into pieces parsed on all cores into columns of their own, which
// are then copied side by side into the record's columns.
void ParallelDecodeAscii(benchmark::State& state, const std::string& cfg)
{
    const Counts counts = ChannelCounts(cfg);
    const size_t A = counts.analog;
    const size_t D = counts.digital;
    for (auto _ : state) {
        CFile file;
        CMappedFile mapping;
        if (!file.Open(DataPath(cfg)) || !mapping.Map(file)) {
            state.SkipWithError("cannot map");
            return;
        }
        const char* data = mapping.Data();
        const size_t size = mapping.Size();
        // Piece k runs from cuts[k] to cuts[k + 1]. An empty file leaves the single 0 and
        // therefore no pieces.
        std::vector<size_t> cuts{0};
        constexpr size_t kChunk = size_t{4} << 20;
        while (cuts.back() < size) {
            // Aims 4 MiB ahead and then moves to just after the next line feed, so no line is
            // split between two pieces. From 0 the aim is 4,194,304; a line feed at 4,194,310 puts
            // the cut at 4,194,311. Without a further line feed the cut is the file's end, which
            // also ends the loop.
            size_t at = std::min(size, cuts.back() + kChunk);
            const void* nl = at < size ? std::memchr(data + at, '\n', size - at) : nullptr;
            cuts.push_back(nl == nullptr ? size : static_cast<size_t>(static_cast<const char*>(nl) - data) + 1);
        }
        const size_t chunks = cuts.size() - 1;
        struct Part {
            std::vector<std::int64_t> samples, times;
            std::vector<std::vector<std::int16_t>> analog;
            std::vector<std::vector<std::uint8_t>> states;
        };
        // One slot per piece, allocated beforehand, so a thread grows nothing but its own vectors.
        std::vector<Part> parts(chunks);
        RunParallel(chunks, [&](size_t k) {
            Part& part = parts[k];
            part.analog.resize(A);
            part.states.resize(D);
            const char* p = data + cuts[k];
            const char* end = data + cuts[k + 1];
            // One buffer serves the whole piece, which saves an allocation per line.
            std::vector<long long> fields(2 + A + D);
            while (p < end) {
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
                if (nl == nullptr)
                    break;
                size_t f = 0;
                // Stops after the expected number of fields, so surplus ones on a line are
                // ignored.
                for (const char* q = p; f < fields.size() && q < nl; ++f) {
                    q = std::from_chars(q, nl, fields[f]).ptr;
                    // Steps over one comma. Any other character, such as a carriage return, leaves
                    // q in place, but f still advances and so the loop ends.
                    q = q < nl && *q == ',' ? q + 1 : q;
                }
                part.samples.push_back(fields[0]);
                part.times.push_back(fields[1]);
                for (size_t c = 0; c < A; ++c)
                    part.analog[c].push_back(static_cast<std::int16_t>(fields[2 + c]));
                for (size_t d = 0; d < D; ++d)
                    part.states[d].push_back(static_cast<std::uint8_t>(fields[2 + A + d]));
                p = nl + 1;
            }
        }, nullptr);
        // Running totals of the lines give each piece its first row. Pieces of 3, 5 and 2 lines
        // make 0, 3, 8, 10: the second fills rows 3 to 7, and the last entry is the row count.
        std::vector<size_t> first(chunks + 1, 0);
        for (size_t k = 0; k < chunks; ++k)
            first[k + 1] = first[k] + parts[k].samples.size();
        // Can be sized only now, because the number of lines is unknown until the pieces are
        // parsed.
        PlainColumns out;
        out.Resize(first[chunks], A, D);
        RunParallel(chunks, [&](size_t k) {
            Part& part = parts[k];
            std::copy(part.samples.begin(), part.samples.end(), &out.samples[first[k]]);
            std::copy(part.times.begin(), part.times.end(), &out.times[first[k]]);
            for (size_t c = 0; c < A; ++c)
                std::copy(part.analog[c].begin(), part.analog[c].end(), &out.analog[c][first[k]]);
            for (size_t d = 0; d < D; ++d)
                std::copy(part.states[d].begin(), part.states[d].end(), &out.states[d][first[k]]);
            // Frees the piece's columns as soon as they are copied, on the thread that copied
            // them, so memory falls while other pieces are still in hand.
            part = Part{};
        }, nullptr);
        benchmark::DoNotOptimize(out.states.back().data.get());
    }
}

// On the long records: the largest gap between progress reports while the data is read, and how long
// a load takes to return once its progress handler asks to cancel, a quarter into the reading.
void ProgressAndCancel(benchmark::State& state, const std::string& cfg)
{
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    // Both figures are the worst over the iterations, not averages.
    double largestGap = 0;
    double latency = 0;
    for (auto _ : state) {
        CComtradeAssay record;
        // Set before the load starts, so the wait for the first report counts as a gap too.
        Clock::time_point last = Clock::now();
        record.SetProgressHandler([&](double share) {
            const Clock::time_point now = Clock::now();
            if (share <= 0.4)  // the reading's share; the rest is the analysis
                largestGap = std::max(largestGap, ms(now - last));
            last = now;
            return true;
        });
        if (record.Load(cfg) != 0)
            state.SkipWithError("load failed");
        CComtradeAssay cancelled;
        Clock::time_point asked {};
        cancelled.SetProgressHandler([&](double share) {
            // Reading makes up 0.4 of the whole, so 0.1 is the quarter at which the load is asked
            // to stop.
            if (share < 0.1)
                return true;
            // Stamps the first refusal only. If the handler is called again before the load
            // returns, the measured wait still starts at the first; the zero time point means not
            // asked yet.
            if (asked == Clock::time_point {})
                asked = Clock::now();
            return false;
        });
        // A load that finishes in spite of the refusal is reported as an error, since its time
        // would not be that of a cancellation.
        if (cancelled.Load(cfg) != CComtradeAssay::kLoadCancelled)
            state.SkipWithError("not cancelled");
        latency = std::max(latency, ms(Clock::now() - asked));
    }
    state.counters["progress_gap_ms"] = largestGap;
    state.counters["cancel_ms"] = latency;
}

void CursorMove(benchmark::State& state, const std::string& cfg)
{
    CComtradeAssay record;
    if (record.Load(cfg) != 0) {
        state.SkipWithError("load failed");
        return;
    }
    const std::vector<CAnalogObj*> analog = record.AnalogChannels();
    // The fixed seed gives every run the same sequence of cursor positions.
    std::mt19937 rng(5);
    const int n = analog.front()->GetValueCount();
    for (auto _ : state) {
        // Sample positions count from 1: with n = 200,000 the remainder is 0 to 199,999 and the
        // cursor lands on 1 to 200,000.
        const int sample = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
        // One iteration moves the cursor in all analog channels, so the time is that of a whole
        // move and not of one channel.
        for (CAnalogObj* ch : analog) {
            ch->m_nCursor1Sample = sample;
            ch->UpdateCursorValues(1);
        }
        benchmark::DoNotOptimize(analog.back()->GetCursorValue(1).m_dRmsWindow);
    }
}


}  // namespace

// n small records without a header in folder, beside filler empty files: the companion lookup of
// every record must not grow with the folder.
std::vector<std::string> MakeFolderOfRecords(const std::filesystem::path& folder, int records, int filler)
{
    std::filesystem::create_directories(folder);
    std::vector<std::string> cfgs;
    for (int i = 0; i < records; ++i) {
        const std::string base = (folder / ("r" + std::to_string(i))).string();
        // One analog channel, no digital one and four samples at 1000 Hz. The pair of files is
        // written again on each run, unlike the filler.
        std::ofstream(base + ".cfg") << "S,D,1999\n1,1A,0D\n1,IA,A,,A,1,0,0,-99999,99999,1,1,S\n50\n1\n1000,4\n"
                                        "01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.000000\nASCII\n1\n";
        std::ofstream(base + ".dat") << "1,0,1\n2,1000,2\n3,2000,3\n4,3000,4\n";
        cfgs.push_back(base + ".cfg");
    }
    for (int i = 0; i < filler; ++i) {
        const std::filesystem::path f = folder / ("filler" + std::to_string(i) + ".txt");
        // Files from an earlier run are kept, which saves creating tens of thousands of them
        // again.
        if (!std::filesystem::exists(f))
            std::ofstream{f};
    }
    return cfgs;
}

void LoadEach(benchmark::State& state, const std::vector<std::string>& cfgs)
{
    // One iteration loads the whole list, each file into a fresh record, so the two folders
    // compare over equal work.
    for (auto _ : state)
        for (const std::string& cfg : cfgs) {
            CComtradeAssay record;
            if (record.Load(cfg) != 0)
                state.SkipWithError("load failed");
        }
}

int main(int argc, char** argv)
{
    const std::string dir = CBenchRecords::Folder();
    g_records = CBenchRecords::Make(dir);
    g_longBinary = CBenchRecords::MakeSixteenBySixteen(dir, 600);
    g_longAscii = CBenchRecords::MakeSixteenBySixteenAscii(dir, 600);

    benchmark::RegisterBenchmark("relay/load", Load, g_records.relay)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("relay/literal", LoadReference, g_records.relay)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("dfr-binary/load", Load, g_records.dfrBinary)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("dfr-binary/decode", DecodeBinary, g_records.dfrBinary)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("dfr-ascii/load", Load, g_records.dfrAscii)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("dfr-ascii/decode", DecodeAscii, g_records.dfrAscii)->Unit(benchmark::kMillisecond);
    for (const auto& [name, cfg, ascii] : {std::tuple{"dfr-binary", g_records.dfrBinary, false}, std::tuple{"dfr-ascii", g_records.dfrAscii, true},
                                          std::tuple{"long-binary", g_longBinary, false}, std::tuple{"long-ascii", g_longAscii, true}}) {
        const std::string n = name;
        // Tests for the prefix. The dfr records had their load registered above, and a second one
        // would repeat the name by which the ratios look it up.
        if (n.rfind("long", 0) == 0)
            benchmark::RegisterBenchmark((n + "/load").c_str(), Load, cfg)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((n + "/read").c_str(), ReadOnly, cfg)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((n + "/parallel-decode").c_str(), ascii ? ParallelDecodeAscii : ParallelDecodeBinary, cfg)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("long-binary/progress-cancel", ProgressAndCancel, g_longBinary)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("long-ascii/progress-cancel", ProgressAndCancel, g_longAscii)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("dfr-binary/cursor-move", CursorMove, g_records.dfrBinary)->Unit(benchmark::kMillisecond);
    const auto small = MakeFolderOfRecords(std::filesystem::path(dir) / "folder-200", 100, 0);
    // 100 records are 200 files, and 39,800 fillers bring the folder to 40,000. Both lists hold
    // 100 records, so the number of neighbours is what differs.
    const auto crowded = MakeFolderOfRecords(std::filesystem::path(dir) / "folder-40000", 100, 39800);
    benchmark::RegisterBenchmark("folder-200/load-100", LoadEach, small)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("folder-40000/load-100", LoadEach, crowded)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto ratio = [&](const char* a, const char* b) { return reporter.Ratio(a, b); };
    std::cout << "\nratios (one run):\n"
              << "  relay literal / load            " << ratio("relay/literal", "relay/load") << "  (target >= 100)\n"
              << "  dfr binary load / bare decode   " << ratio("dfr-binary/load", "dfr-binary/decode") << "  (target <= 3)\n"
              << "  dfr ascii load / bare decode    " << ratio("dfr-ascii/load", "dfr-ascii/decode") << "  (target <= 3)\n"
              << "  against a parallel decode (map, all cores, int16 / byte / int64 columns), target <= 2:\n";
    // The names are put together as in the registration loop and have to match it exactly for the
    // times to be found.
    for (const char* name : {"dfr-binary", "dfr-ascii", "long-binary", "long-ascii"}) {
        const std::string n = name;
        std::cout << "  " << n << " load / parallel decode " << ratio((n + "/load").c_str(), (n + "/parallel-decode").c_str())
                  << "   read alone / parallel decode " << ratio((n + "/read").c_str(), (n + "/parallel-decode").c_str()) << "\n";
    }
    // The reporter gives seconds, so 0.0015 prints as 1.5 ms.
    std::cout << "  dfr cursor move, 64 channels    " << reporter.Seconds("dfr-binary/cursor-move") * 1e3 << " ms  (target < 2)\n"
              << "  100 records without a header, folder of 40,000 / of 200 files "
              << ratio("folder-40000/load-100", "folder-200/load-100") << "  (target <= 1.5)\n";
    benchmark::Shutdown();
    return 0;
}
