// Damaged data files never crash or hang a load: it ends with 0 or a known code.
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "record/LoadError.h"
#include "record/RepairList.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>

namespace {

// Describes three analog and two status channels, 40 samples at 240 Hz on a 60 Hz line, so 4
// samples a cycle. ValidData and WideData write their rows to this layout; a channel added here
// must be added there too.
std::string Config(const char* type)
{
    return std::string("S,D,1999\r\n5,3A,2D\r\n") +
           "1,IA-1,A,,A,0.01,0,0,-32767,32767,1,1,S\r\n2,IB-1,B,,A,0.01,0,0,0,65535,1,1,S\r\n"
           "3,VA-1,A,,kV,0.1,0.5,0,-32767,32767,1,1,S\r\n1,T,,,0\r\n2,C,,,1\r\n60\r\n1\r\n240,40\r\n"
           "01/01/2000,00:00:00\r\n01/01/2000,00:00:00.05\r\n" +
           type + "\r\n1\r\n";
}

// Builds 40 undamaged rows for Config. A binary row takes 4 + 4 + 3 * 2 + 2 = 16 bytes, so the
// file has 640.
std::string ValidData(bool ascii, std::mt19937& rng)
{
    std::string dat;
    for (int i = 0; i < 40; ++i) {
        // The remainder is cast to int before the subtraction; in unsigned arithmetic 5 - 1000
        // would wrap. The result runs from -1000 to 999.
        const int v = static_cast<int>(rng() % 2000) - 1000;
        if (ascii) {
            dat += std::to_string(i + 1) + "," + std::to_string(i * 250) + "," + std::to_string(v) + "," +
                   std::to_string(-v) + "," + std::to_string(v / 3) + "," + std::to_string(i % 2) + ",1\r\n";
        } else {
            // Writes the low n bytes of x, lowest first: -2 cast to unsigned and cut to two bytes
            // becomes FE FF.
            auto put = [&](unsigned x, int n) {
                for (int k = 0; k < n; ++k)
                    dat.push_back(static_cast<char>((x >> (8 * k)) & 0xFF));
            };
            put(static_cast<unsigned>(i + 1), 4);
            put(static_cast<unsigned>(i * 250), 4);
            put(static_cast<unsigned>(v), 2);
            // The second channel's configured minimum is 0, so a negative number here stands for a
            // large unsigned one: for v = 5 the word is 65531.
            put(static_cast<unsigned>(-v), 2);
            put(static_cast<unsigned>(v / 3), 2);
            // Both status channels share one 16-bit word, in bits 0 and 1, so i % 4 runs through
            // all four combinations.
            put(static_cast<unsigned>(i % 4), 2);
        }
    }
    return dat;
}

}  // namespace

TEST(DataFuzz, DamagedDataFilesLoadOrFailWithAKnownCode)
{
    // The fixed seed makes every run produce the same files, so a failing round can be repeated.
    std::mt19937 rng(77);
    CTempDir dir;
    for (int round = 0; round < 600; ++round) {
        const bool ascii = round % 2 == 0;
        std::string dat = ValidData(ascii, rng);
        const int damage = 1 + static_cast<int>(rng() % 6);
        // A resize below can empty the data; a further change would then take a remainder by zero,
        // so the loop stops there.
        for (int d = 0; d < damage && !dat.empty(); ++d) {
            switch (rng() % 4) {
            case 0: dat[rng() % dat.size()] = static_cast<char>(rng() % 256); break;
            // The + 1 lets the new length be anything from 0 to the full size.
            case 1: dat.resize(rng() % (dat.size() + 1)); break;
            case 2: dat.erase(rng() % dat.size(), 1 + rng() % 9); break;
            // Inserted commas shift the fields of an ASCII line; inserted FF bytes push every
            // later binary record out of step.
            default: dat.insert(rng() % dat.size(), std::string(1 + rng() % 5, ascii ? ',' : '\xFF')); break;
            }
        }
        dir.Write("rec.cfg", Config(ascii ? "ASCII" : "BINARY"));
        dir.Write("rec.dat", dat);
        CComtradeAssay record;
        const int code = record.Load(dir.File("rec.cfg"));
        // DataReaderTest.cpp produces these codes one by one: 28 for no data, 34 for a broken line
        // or sample number, 35 for a bad time stamp.
        ASSERT_TRUE(code == 0 || code == 28 || code == 34 || code == 35) << code;
        if (code == 0) {
            for (CObjGroup* g : record.Groups())
                for (CObj* o : g->m_lstObjects) {
                    // Positions run to 44 although the undamaged data ends at index 39, so cursors
                    // beyond the last sample are tried too.
                    o->m_nCursor1Sample = static_cast<int>(rng() % 45);
                    o->UpdateCursorValues(1);
                }
        }
    }
}

namespace {

// 4-byte records (BINARY32 or FLOAT32) of the configuration above; floats include values that are not
// numbers and extremes.
std::string WideData(bool real, std::mt19937& rng)
{
    static const float kSpecial[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::denorm_min(), -0.0f};
    std::string dat;
    auto put = [&](std::uint32_t x, int n) {
        for (int k = 0; k < n; ++k)
            dat.push_back(static_cast<char>((x >> (8 * k)) & 0xFF));
    };
    for (int i = 0; i < 40; ++i) {
        put(static_cast<std::uint32_t>(i + 1), 4);
        put(static_cast<std::uint32_t>(i * 250), 4);
        for (int c = 0; c < 3; ++c) {
            if (real) {
                // About one value in eight is a special one; the others lie between -10000 / 7 and
                // 10000 / 7, about 1428.6 either way.
                const float v = rng() % 8 == 0 ? kSpecial[rng() % 6] : static_cast<float>(static_cast<int>(rng() % 20001) - 10000) / 7.0f;
                // Copies the bit pattern unchanged, where a numeric conversion would lose
                // fractions and has no defined result for NaN or infinity.
                put(std::bit_cast<std::uint32_t>(v), 4);
            } else {
                put(static_cast<std::uint32_t>(rng()), 4);
            }
        }
        put(static_cast<std::uint32_t>(i % 4), 2);
    }
    return dat;
}

// Makes one to six random changes in place: overwrite a byte, cut the end, erase up to nine bytes
// or insert up to five copies of a random byte.
void Damage(std::string& bytes, std::mt19937& rng)
{
    const int damage = 1 + static_cast<int>(rng() % 6);
    for (int d = 0; d < damage && !bytes.empty(); ++d) {
        switch (rng() % 4) {
        case 0: bytes[rng() % bytes.size()] = static_cast<char>(rng() % 256); break;
        case 1: bytes.resize(rng() % (bytes.size() + 1)); break;
        case 2: bytes.erase(rng() % bytes.size(), 1 + rng() % 9); break;
        default: bytes.insert(rng() % bytes.size(), std::string(1 + rng() % 5, static_cast<char>(rng() % 256))); break;
        }
    }
}

}  // namespace

TEST(DataFuzz, DamagedWideAndSingleFileDataReadTolerantlyOrFailWithAKnownCode)
{
    const std::vector<int>& known = CLoadError::KnownCodes();
    std::mt19937 rng(91);
    CTempDir dir;
    int loaded = 0;
    for (int round = 0; round < 600; ++round) {
        const int kind = round % 4;  // BINARY32, FLOAT32, and each as the data section of a .cff
        const bool real = kind % 2 == 1;
        std::string cfg = Config(real ? "FLOAT32" : "BINARY32");
        // The wide types belong to the 2013 revision, so the year in the first line has to change
        // with the type.
        cfg.replace(cfg.find("1999"), 4, "2013");
        std::string dat = WideData(real, rng);
        std::string path;
        if (kind < 2) {
            Damage(dat, rng);
            dir.Write("rec.dat", dat);
            path = dir.Write("rec.cfg", cfg);
        } else {
            // The byte count is taken before the damage, so a later cut or insertion in the data
            // makes the heading disagree with what follows it. Here the damage can also hit the
            // headings and the configuration, not the data alone.
            std::string text = "--- file type: CFG ---\r\n" + cfg + "--- file type: DAT " + (real ? "FLOAT32" : "BINARY32") +
                               ": " + std::to_string(dat.size()) + " ---\r\n" + dat;
            Damage(text, rng);
            path = dir.Write("rec.cff", text);
        }
        CComtradeAssay record;
        CRepairList repairs;
        const int code = record.LoadTolerant(path, repairs);
        ASSERT_TRUE(code == 0 || std::find(known.begin(), known.end(), code) != known.end()) << code << " round " << round;
        if (code == 0) {
            ++loaded;
            for (CObjGroup* g : record.Groups())
                for (CObj* o : g->m_lstObjects) {
                    o->m_nCursor1Sample = static_cast<int>(rng() % 45);
                    o->UpdateCursorValues(1);
                }
            // Holds for FLOAT32 records with NaN samples too: a NaN in either bound would make the
            // comparison false.
            for (const CAnalogObj* ch : record.AnalogChannels())
                EXPECT_LE(ch->GetRawValueMin(), ch->GetRawValueMax());
        }
    }
    // Most damage leaves records to read: the readers must have been reached.
    EXPECT_GT(loaded, 200);
}
