// Every public sample record beside the project loads as an independent reading of the rules says:
// the same code, and for loaded records the same number of samples per channel.
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

// The first integer value of a key in a JSON text, or def.
long long FirstInt(const std::string& json, const std::string& key, long long def)
{
    std::smatch m;
    if (std::regex_search(json, m, std::regex("\"" + key + "\": (-?[0-9]+)")))
        return std::stoll(m[1]);
    return def;
}

}  // namespace

TEST(CorpusLoad, EveryRecordLoadsOrFailsAsExpected)
{
    const std::string corpus = CorpusDir();
    if (corpus.empty())
        GTEST_SKIP() << "no sample corpus beside the project";
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(corpus) / "expected")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json")
            continue;
        const size_t sep = name.find("__");
        const fs::path cfg = fs::path(corpus) / name.substr(0, sep) / name.substr(sep + 2, name.size() - sep - 7);
        if (!fs::exists(cfg))
            continue;
        const std::string expected = ReadFileBytes(entry.path().string());
        CComtradeAssay record;
        const int code = record.Load(cfg.string());
        EXPECT_EQ(code, FirstInt(expected, "code", -99)) << cfg;
        if (code == 0) {
            const long long samples = FirstInt(expected, "samples", -1);
            for (const CAnalogObj* ch : record.AnalogChannels())
                EXPECT_EQ(ch->GetValueCount(), samples) << cfg << " " << ch->GetName();
            for (const CDigitalObj* ch : record.DigitalChannels())
                EXPECT_EQ(ch->GetValueCount(), samples) << cfg << " " << ch->GetName();
        }
        ++checked;
    }
    EXPECT_GT(checked, 30);
}
