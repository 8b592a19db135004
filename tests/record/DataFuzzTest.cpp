// Damaged data files never crash or hang a load: it ends with 0 or a known code.
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string Config(const char* type)
{
    return std::string("S,D,1999\r\n5,3A,2D\r\n") +
           "1,IA-1,A,,A,0.01,0,0,-32767,32767,1,1,S\r\n2,IB-1,B,,A,0.01,0,0,0,65535,1,1,S\r\n"
           "3,VA-1,A,,kV,0.1,0.5,0,-32767,32767,1,1,S\r\n1,T,,,0\r\n2,C,,,1\r\n60\r\n1\r\n240,40\r\n"
           "01/01/2000,00:00:00\r\n01/01/2000,00:00:00.05\r\n" +
           type + "\r\n1\r\n";
}

std::string ValidData(bool ascii, std::mt19937& rng)
{
    std::string dat;
    for (int i = 0; i < 40; ++i) {
        const int v = static_cast<int>(rng() % 2000) - 1000;
        if (ascii) {
            dat += std::to_string(i + 1) + "," + std::to_string(i * 250) + "," + std::to_string(v) + "," +
                   std::to_string(-v) + "," + std::to_string(v / 3) + "," + std::to_string(i % 2) + ",1\r\n";
        } else {
            auto put = [&](unsigned x, int n) {
                for (int k = 0; k < n; ++k)
                    dat.push_back(static_cast<char>((x >> (8 * k)) & 0xFF));
            };
            put(static_cast<unsigned>(i + 1), 4);
            put(static_cast<unsigned>(i * 250), 4);
            put(static_cast<unsigned>(v), 2);
            put(static_cast<unsigned>(-v), 2);
            put(static_cast<unsigned>(v / 3), 2);
            put(static_cast<unsigned>(i % 4), 2);
        }
    }
    return dat;
}

}  // namespace

TEST(DataFuzz, DamagedDataFilesLoadOrFailWithAKnownCode)
{
    std::mt19937 rng(77);
    CTempDir dir;
    for (int round = 0; round < 600; ++round) {
        const bool ascii = round % 2 == 0;
        std::string dat = ValidData(ascii, rng);
        const int damage = 1 + static_cast<int>(rng() % 6);
        for (int d = 0; d < damage && !dat.empty(); ++d) {
            switch (rng() % 4) {
            case 0: dat[rng() % dat.size()] = static_cast<char>(rng() % 256); break;
            case 1: dat.resize(rng() % (dat.size() + 1)); break;
            case 2: dat.erase(rng() % dat.size(), 1 + rng() % 9); break;
            default: dat.insert(rng() % dat.size(), std::string(1 + rng() % 5, ascii ? ',' : '\xFF')); break;
            }
        }
        dir.Write("rec.cfg", Config(ascii ? "ASCII" : "BINARY"));
        dir.Write("rec.dat", dat);
        CComtradeAssay record;
        const int code = record.Load(dir.File("rec.cfg"));
        ASSERT_TRUE(code == 0 || code == 28 || code == 34 || code == 35) << code;
        if (code == 0) {
            for (CObjGroup* g : record.Groups())
                for (CObj* o : g->m_lstObjects) {
                    o->m_nCursor1Sample = static_cast<int>(rng() % 45);
                    o->UpdateCursorValues(1);
                    o->UpdateHarmonicPercent(1);
                }
        }
    }
}
