// Records made as an attacker or a careless recorder would: windows of every length, sample numbers
// that repeat, data that is all zeros, tens of thousands of channels over a few records, one-file
// records whose data section is cut anywhere. Every load ends with 0 or a known code, the RMS scales
// computed apart from the load are those of a load that computes them, a cursor's percentages stay one
// record's whatever the data repeats, and a cut section is read to its last whole record and says so.
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "record/RepairList.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Returns the bit pattern of a double, so that a comparison asks for identical results: 0.0 and
// -0.0 differ here, and a NaN equals one with the same bits, neither of which holds for ==.
std::uint64_t Bits(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A 1999 BINARY record of `analog` channels and one status channel at rate Hz on a 50 Hz line.
std::string Config(int analog, long long rate, long long endSample)
{
    // The total includes the one status channel: two analog channels give "3,2A,1D".
    std::string cfg = "S,D,1999\r\n" + std::to_string(analog + 1) + "," + std::to_string(analog) + "A,1D\r\n";
    for (int c = 1; c <= analog; ++c)
        cfg += std::to_string(c) + ",I" + std::to_string(c) + ",A,,A,0.01,0,0,-32767,32767,1,1,S\r\n";
    cfg += "1,T,,,0\r\n50\r\n1\r\n" + std::to_string(rate) + "," + std::to_string(endSample) + "\r\n";
    cfg += "01/01/2000,00:00:00\r\n01/01/2000,00:00:00.01\r\nBINARY\r\n1\r\n";
    return cfg;
}

// Appends the low bytes of v, lowest first: 0x1234 in two bytes becomes 34 12. At most four bytes
// may be asked for, since a shift by the full width of an unsigned is undefined.
void Put(std::string& out, unsigned v, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// Records of raw values: a wave, noise, silence, or all bytes zero (every sample number 0).
std::string Data(int analog, int records, int shape, std::mt19937& rng)
{
    // Each record takes 8 + 2 * analog + 2 bytes in every shape. The tests below that find records
    // by offset rely on this size.
    std::string dat;
    for (int r = 0; r < records; ++r) {
        Put(dat, shape == 3 ? 0u : static_cast<unsigned>(r + 1), 4);
        Put(dat, shape == 3 ? 0u : static_cast<unsigned>(r * 100), 4);
        for (int c = 0; c < analog; ++c) {
            // Stays 0 for shapes 2 and 3; they differ in that shape 2 still has running sample
            // numbers, times and states. Noise covers the whole 16-bit range, from -32768 to
            // 32767.
            int v = 0;
            if (shape == 0)
                v = static_cast<int>(9000 * std::sin(0.05 * r + c));
            else if (shape == 1)
                v = static_cast<int>(rng() % 65536) - 32768;
            Put(dat, static_cast<unsigned>(v), 2);
        }
        Put(dat, shape == 3 ? 0u : static_cast<unsigned>(r % 2), 2);
    }
    return dat;
}

}  // namespace

TEST(HostileInputFuzz, ScalesComputedApartEqualThoseOfTheLoadForAnyWindow)
{
    std::mt19937 rng(2024);
    CTempDir dir;
    // Windows from below one sample per cycle to beyond the longest analysed.
    const long long rates[] = {25, 50, 800, 3200, 51200, 3276800, 3276850, 6553600};
    for (int round = 0; round < 32; ++round) {
        // At 50 Hz the rates give windows of 0, 1, 16, 64, 1024, 65536, 65537 and 131072 samples.
        const long long rate = rates[rng() % std::size(rates)];
        const int analog = 1 + static_cast<int>(rng() % 4);
        // Can be 0, which leaves an empty data file and the code 28; many other counts are shorter
        // than the window.
        const int records = static_cast<int>(rng() % 1500);
        const int shape = static_cast<int>(rng() % 4);
        SCOPED_TRACE(testing::Message() << "rate " << rate << " analog " << analog << " records " << records << " shape " << shape);
        dir.Write("rec.cfg", Config(analog, rate, records));
        dir.Write("rec.dat", Data(analog, records, shape, rng));

        CComtradeAssay now;
        const int code = now.Load(dir.File("rec.cfg"));
        ASSERT_TRUE(code == 0 || code == 28) << code;
        if (code != 0)
            continue;
        ASSERT_TRUE(now.IsMaxRmsReady());

        // The second record loads the same files but leaves the RMS scales to a separate step, so
        // its results can be set against those of the first.
        CComtradeAssay later;
        later.SetDeferMaxRms(true);
        ASSERT_EQ(later.Load(dir.File("rec.cfg")), 0);
        // With the scales deferred, a record is ready at once only when it has nothing to analyse.
        // The first channel can answer for the others, as they share one rate.
        EXPECT_EQ(later.IsMaxRmsReady(), !later.AnalogChannels().front()->HasAnalysis());
        CRmsScales scales;
        ASSERT_TRUE(scales.Compute(later, nullptr, nullptr));
        // Compute leaves its results in scales; the record's channels and groups are compared only
        // after this call hands them over.
        later.ApplyMaxRms(scales);
        ASSERT_TRUE(later.IsMaxRmsReady());
        const std::vector<CAnalogObj*> a = now.AnalogChannels();
        const std::vector<CAnalogObj*> b = later.AnalogChannels();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(Bits(a[i]->GetMaxRms()), Bits(b[i]->GetMaxRms())) << i;
        // The groups carry a scale of their own, so equal channels alone would not prove them
        // equal.
        for (int g = 0; g < now.Groups().GetCount(); ++g)
            EXPECT_EQ(Bits(now.Groups().GetAt(g)->m_dMaxRms), Bits(later.Groups().GetAt(g)->m_dMaxRms));

        // A computation cancelled before it starts says so and leaves the scales unknown.
        CComtradeAssay cancelled;
        cancelled.SetDeferMaxRms(true);
        ASSERT_EQ(cancelled.Load(dir.File("rec.cfg")), 0);
        // Set before Compute is called, so the computation meets the request to stop from the
        // start.
        std::atomic<bool> stop {true};
        // Without analysis the record counts as ready from its load on, as checked above for
        // later, so expecting it not to be ready would be wrong.
        if (cancelled.AnalogChannels().front()->HasAnalysis()) {
            EXPECT_FALSE(scales.Compute(cancelled, &stop, nullptr));
            EXPECT_FALSE(cancelled.IsMaxRmsReady());
        }
    }
}

TEST(HostileInputFuzz, RepeatedSampleNumbersKeepOneRecordsPercentages)
{
    std::mt19937 rng(5);
    CTempDir dir;
    // The window is 800 / 50 = 16 samples, so the counts are far below it, one above it and many
    // times its length.
    for (const int records : {1, 17, 4000}) {
        SCOPED_TRACE(records);
        dir.Write("rec.cfg", Config(2, 800, records));
        dir.Write("rec.dat", Data(2, records, 3, rng));  // all zeros: every record is sample 0
        CComtradeAssay record;
        ASSERT_EQ(record.Load(dir.File("rec.cfg")), 0);
        for (CAnalogObj* ch : record.AnalogChannels()) {
            ch->m_nCursor1Sample = 0;
            ch->UpdateCursorValues(1);
            // All 4000 records carry sample number 0. Percentages collected by number would come
            // from every one of them and pass the limit of a single record's harmonics.
            EXPECT_LE(ch->GetCursorValue(1).m_arrPercent.GetSize(), record.m_nMaxHarmonic)
                << "one record's harmonics only";
        }
    }
}

TEST(HostileInputFuzz, HugeChannelCountsWithFewRecordsHoldEveryChannelsSamples)
{
    std::mt19937 rng(77);
    CTempDir dir;
    for (int round = 0; round < 6; ++round) {
        // Gives 5000 to 49999 channels, so one binary record can reach 8 + 99998 + 2 = 100,008
        // bytes while the file holds three at most.
        const int analog = 5000 + static_cast<int>(rng() % 45000);
        const int records = static_cast<int>(rng() % 4);
        const int shape = static_cast<int>(rng() % 4);
        // The window alternates between 20 and 65536 samples, both longer than the at most three
        // records.
        const long long rate = round % 2 == 0 ? 1000 : 3276800;
        SCOPED_TRACE(testing::Message() << "analog " << analog << " records " << records << " shape " << shape);
        dir.Write("rec.cfg", Config(analog, rate, records));
        dir.Write("rec.dat", Data(analog, records, shape, rng));
        CComtradeAssay record;
        const int code = record.Load(dir.File("rec.cfg"));
        // No records at all is the short data's code; any other count loads.
        ASSERT_EQ(code, records == 0 ? 28 : 0);
        if (code != 0)
            continue;
        const std::vector<CAnalogObj*> channels = record.AnalogChannels();
        ASSERT_EQ(channels.size(), static_cast<size_t>(analog));
        // The first, middle and last channels are enough to reveal a wrong step between channels,
        // which grows with the channel's position.
        for (const size_t c : {size_t {0}, channels.size() / 2, channels.size() - 1}) {
            ASSERT_EQ(channels[c]->GetValueCount(), records) << c;
            // Puts the cursor on the last record; records is at least 1 here, because an empty
            // file has already left the round.
            channels[c]->m_nCursor1Sample = records - 1;
            channels[c]->UpdateCursorValues(1);
            EXPECT_TRUE(std::isfinite(channels[c]->GetCursorValue(1).m_dInst)) << c;
        }
    }
}

TEST(HostileInputFuzz, EqualSampleNumbersOfAnyValueLoadEveryRecord)
{
    std::mt19937 rng(11);
    CTempDir dir;
    for (int round = 0; round < 12; ++round) {
        const int analog = 1 + static_cast<int>(rng() % 3);
        const int records = 1 + static_cast<int>(rng() % 3000);
        // About a third of the rounds use 0. The others take any 32-bit number, including those
        // above 2147483647 that would turn negative in a signed int.
        const unsigned number = rng() % 3 == 0 ? 0u : static_cast<unsigned>(rng());
        SCOPED_TRACE(testing::Message() << "records " << records << " all numbered " << number);
        std::string dat = Data(analog, records, 0, rng);
        // The eight bytes are the number and the time, and the last two the status word: with two
        // analog channels a record has 14 bytes.
        const size_t recordBytes = 8 + 2 * static_cast<size_t>(analog) + 2;
        // Overwrites only the first four bytes of each record, its number, lowest byte first.
        // Times, values and states stay as Data wrote them.
        for (size_t at = 0; at < dat.size(); at += recordBytes)
            for (int k = 0; k < 4; ++k)
                dat[at + static_cast<size_t>(k)] = static_cast<char>((number >> (8 * k)) & 0xFF);
        dir.Write("rec.cfg", Config(analog, 800, records));
        dir.Write("rec.dat", dat);
        CComtradeAssay record;
        ASSERT_EQ(record.Load(dir.File("rec.cfg")), 0);
        for (const CAnalogObj* ch : record.AnalogChannels())
            EXPECT_EQ(ch->GetValueCount(), records);
    }
}

TEST(HostileInputFuzz, ShortDataSectionsOfOneFileReadTheirWholeRecordsAndSaySo)
{
    std::mt19937 rng(303);
    CTempDir dir;
    for (int round = 0; round < 40; ++round) {
        const int analog = 1 + static_cast<int>(rng() % 5);
        const int records = 1 + static_cast<int>(rng() % 200);
        // Uses shapes 0 to 2 only, so the sample numbers always run on from 1.
        const std::string dat = Data(analog, records, static_cast<int>(rng() % 3), rng);
        const size_t recordBytes = 8 + 2 * static_cast<size_t>(analog) + 2;
        // The remainder lies between 0 and one less than the full size, so even a section with no
        // bytes at all is tried.
        const size_t kept = rng() % dat.size();  // at least one byte short
        SCOPED_TRACE(testing::Message() << "records " << records << " bytes " << kept << " of " << dat.size());
        // The heading announces the full byte count while fewer bytes follow, so the reader has to
        // go by what is there.
        const std::string cff = "--- file type: CFG ---\r\n" + Config(analog, 1000, records) + "--- file type: DAT BINARY: " +
                                std::to_string(dat.size()) + " ---\r\n" + dat.substr(0, kept);
        CComtradeAssay record;
        CRepairList repairs;
        // Must succeed even when no whole record is left; the channels then simply have 0 samples.
        ASSERT_EQ(record.LoadTolerant(dir.Write("rec.cff", cff), repairs), 0);
        // The division drops a partial record: with 14 bytes a record, 45 kept bytes give 3 whole
        // records and 3 bytes over.
        const size_t whole = kept / recordBytes;
        for (const CAnalogObj* ch : record.AnalogChannels())
            ASSERT_EQ(ch->GetValueCount(), static_cast<int>(whole));
        const std::vector<std::string> texts = repairs.Texts();
        // Looks for the part anywhere in any repair text, so the checks do not depend on the order
        // of the repairs or on the words around the part.
        const auto says = [&texts](const std::string& part) {
            for (const std::string& text : texts)
                if (text.find(part) != std::string::npos)
                    return true;
            return false;
        };
        // Both figures must be reported, the bytes found and the whole records read from them,
        // also when the cut falls exactly between two records.
        EXPECT_TRUE(says("data section shorter than its byte count, read the " + std::to_string(kept) + " bytes"));
        EXPECT_TRUE(says("read the " + std::to_string(whole) + " whole records there are"));
    }
}
