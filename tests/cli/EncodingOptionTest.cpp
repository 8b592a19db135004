// --encoding on the commands that read a record, and the encoding info shows.
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace {

// "ПС Восточная,R1,1999" and the channel "Uни" (unit "кВ") in windows-1251, by its table.
const std::string kStation = "\xCF\xD1 \xC2\xEE\xF1\xF2\xEE\xF7\xED\xE0\xFF";
const std::string kConfig = kStation + ",R1,1999\r\n2,1A,1D\r\n1,U\xED\xE8,A,,\xEA\xC2,1,0,0,-32768,32767,1,1,S\r\n"
                            "1,\xCE\xF2\xEA\xEB,,,0\r\n50\r\n1\r\n1000,2\r\n01/01/2020,00:00:00.000000\r\n"
                            "01/01/2020,00:00:00.001000\r\nASCII\r\n1\r\n";

std::string Record(const CTempDir& dir)
{
    dir.Write("rec.dat", "1,0,10,0\r\n2,1000,11,1\r\n");
    return dir.Write("rec.cfg", kConfig);
}

}  // namespace

TEST(EncodingOption, InfoNamesTheEncodingAndTheOptionOverridesIt)
{
    CTempDir dir;
    const std::string cfg = Record(dir);
    const struct Case {
        const char* option;
        const char* encoding;
        const char* station;
    } cases[] = {
        {"", "WINDOWS-1251", "ПС Восточная"},
        {"--encoding koi8-r", "KOI8-R", "оя бНЯРНВМЮЪ"},  // the same bytes by KOI8-R's table
        {"--encoding latin-1", "Latin-1", "ÏÑ Âîñòî÷íàÿ"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli("info " + cfg + " " + c.option, dir);
        ASSERT_EQ(run.status, 0) << c.option << run.err;
        const nlohmann::json info = nlohmann::json::parse(run.out);
        EXPECT_EQ(info["encoding"], c.encoding) << c.option;
        EXPECT_EQ(info["station"], c.station) << c.option;
    }
    // The key stands after the revision, the rest as it was.
    const CliRun plain = RunCli("info " + cfg, dir);
    EXPECT_NE(plain.out.find("\"revYear\": \"1999\",\n  \"encoding\": \"WINDOWS-1251\",\n  \"totalCh\": 2,"), std::string::npos) << plain.out;

    const CliRun unknown = RunCli("info " + cfg + " --encoding no-such-code-page", dir);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown encoding 'no-such-code-page'"), std::string::npos) << unknown.err;
}

// Read as UTF-8 by hand, the Cyrillic bytes cannot decode: check still reads the record as written, and
// lists where the texts lost their letters.
TEST(EncodingOption, CheckListsTheUndecodableTexts)
{
    CTempDir dir;
    const std::string cfg = Record(dir);
    const CliRun run = RunCli("check " + cfg + " --encoding utf-8", dir);
    EXPECT_EQ(run.status, 0) << run.err;
    const nlohmann::json check = nlohmann::json::parse(run.out);
    ASSERT_EQ(check["repairs"].size(), 4u) << run.out;
    EXPECT_EQ(check["repairs"][0], "line 1: '\uFFFD\uFFFD \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD': 11 bytes not in UTF-8 "
                                   "in the station name, read as U+FFFD");
    const CliRun detected = RunCli("check " + cfg, dir);
    EXPECT_EQ(nlohmann::json::parse(detected.out)["repairs"].size(), 0u) << detected.out;
}

// Every command that reads a record takes the option.
TEST(EncodingOption, EveryReadingCommandTakesIt)
{
    CTempDir dir;
    const std::string cfg = Record(dir);
    for (const std::string& command : {"info " + cfg, "check " + cfg, "analyse " + cfg + " --sample 1", "panes " + cfg,
                                      "export " + cfg + " " + dir.File("out.csv"), "trim " + cfg + " " + dir.File("cut") + " --from 1 --to 2"}) {
        const CliRun run = RunCli(command + " --encoding CP1251", dir);
        EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    }
    // The trimmed record keeps the recorder's bytes.
    const std::string trimmed = ReadFileBytes(dir.File("cut.cfg"));
    EXPECT_EQ(trimmed.substr(0, trimmed.find(',')), kStation);
}
