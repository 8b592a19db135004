// A record's texts keep every byte the recorder wrote, decoded in one encoding found from the
// configuration and header together, or chosen by hand.
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "panes/HeaderText.h"
#include "platform/UnitText.h"
#include "record/ComtradeAssay.h"
#include "record/RecordTrimmer.h"
#include "record/TextEncoding.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>
#include <vector>

namespace {

// UTF-8 text in a code page, by glibc's tables; the test's own way to write a recorder's bytes.
std::string InCodePage(const std::string& utf8, const char* codePage)
{
    const iconv_t cd = iconv_open(codePage, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << codePage;
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &dst, &outLeft), static_cast<size_t>(-1)) << utf8 << " in " << codePage;
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

struct Names {
    std::string station;
    std::string analog1;
    std::string analog2;
    std::string unit;
    std::string digital;
};

// A two-analog, one-status ASCII record of four samples, its texts given in UTF-8.
std::string ConfigText(const Names& n, const char* idTail = ",R1,1999")
{
    const std::string eol = "\r\n";
    return n.station + idTail + eol + "3,2A,1D" + eol + "1," + n.analog1 + ",A,," + n.unit + ",1,0,0,-32768,32767,1,1,S" + eol +
           "2," + n.analog2 + ",B,," + n.unit + ",1,0,0,-32768,32767,1,1,S" + eol + "1," + n.digital + ",,,0" + eol + "50" + eol +
           "1" + eol + "1000,4" + eol + "01/01/2020,00:00:00.000000" + eol + "01/01/2020,00:00:00.001000" + eol + "ASCII" + eol +
           "1" + eol;
}

const char* const kData = "1,0,10,20,0\r\n2,1000,11,21,1\r\n3,2000,12,22,0\r\n4,3000,13,23,0\r\n";

std::string WriteRecord(const CTempDir& dir, const std::string& cfgBytes, const std::string& name = "rec")
{
    dir.Write(name + ".dat", kData);
    return dir.Write(name + ".cfg", cfgBytes);
}

}  // namespace

// Each script as its recorders write it: the names come back letter for letter, and the encoding is named.
TEST(TextEncoding, RecordTextsAreDecodedInTheCodePageTheyAreWrittenIn)
{
    const struct Case {
        const char* codePage;  // the bytes written; "" for UTF-8 as it is
        Names names;
        const char* encoding;
    } cases[] = {
        {"CP1251", {"ПП-110 Восточный_В-110 Ореховская", "Uни", "Uик", "кВ", "Откл"}, "WINDOWS-1251"},
        {"GB18030", {"南瑞继保", "Ia相电流", "Ib相电流", "A", "1-A相跳闸"}, "GB18030"},
        {"CP949", {"서울변전소", "전압A", "전압B", "kV", "차단기 트립"}, "CP949"},
        {"", {"Estação Zürich", "Ua", "Ub", "kV", "Disparo"}, "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        CTempDir dir;
        const std::string text = ConfigText(c.names);
        CComtradeAssay record;
        ASSERT_EQ(record.Load(WriteRecord(dir, *c.codePage ? InCodePage(text, c.codePage) : text)), 0);
        EXPECT_EQ(record.TextEncoding(), c.encoding);
        EXPECT_EQ(record.m_strStationName, c.names.station);
        EXPECT_EQ(record.m_strRecDevId, "R1");
        const std::vector<CAnalogObj*> analog = record.AnalogChannels();
        ASSERT_EQ(analog.size(), 2u);
        EXPECT_EQ(analog[0]->GetName(), c.names.analog1);
        EXPECT_EQ(analog[1]->GetName(), c.names.analog2);
        EXPECT_EQ(analog[0]->GetUnit(), c.names.unit);
        ASSERT_EQ(record.DigitalChannels().size(), 1u);
        EXPECT_EQ(record.DigitalChannels()[0]->GetName(), c.names.digital);
        EXPECT_TRUE(record.TextRepairs().IsEmpty());
        // Counts and numbers read as before.
        EXPECT_EQ(record.m_nLineFreq, 50);
        EXPECT_EQ(record.m_nEndSamp, 4);
    }
}

// "кВ" and "кА" are the kV and kA of another script: same kind of unit, same group.
TEST(TextEncoding, CyrillicUnitsClassifyAsTheirLatinCounterparts)
{
    const struct Case {
        const char* cyrillic;
        const char* latin;
    } cases[] = {{"кВ", "kV"}, {"В", "V"}, {"кА", "kA"}, {"А", "A"}, {"мА", "mA"}, {"МВ", "MV"}, {"Гц", "Hz"}, {"°", "°"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CUnitText::Latin(c.cyrillic), c.latin) << c.latin;
        CAnalogObj cyrillic;
        cyrillic.SetUnit(c.cyrillic);
        CAnalogObj latin;
        latin.SetUnit(c.latin);
        EXPECT_EQ(cyrillic.GetUnitKind(), latin.GetUnitKind()) << c.latin;
    }
    CTempDir dir;
    CComtradeAssay record;
    ASSERT_EQ(record.Load(WriteRecord(dir, InCodePage(ConfigText({"ПС Восточная", "Ua", "Ub", "кВ", "Откл"}), "CP1251"))), 0);
    EXPECT_EQ(record.AnalogChannels()[0]->GetType(), kKindVoltage);
}

// A byte the encoding has no character for is kept as U+FFFD and listed; nothing else of the line is lost.
TEST(TextEncoding, UndecodableBytesBecomeReplacementCharactersWithARepair)
{
    CTempDir dir;
    // 0x98 is the one byte windows-1251 leaves undefined.
    const std::string station = InCodePage("ПП-110 Восточный", "CP1251") + "\x98" + InCodePage(" Ореховская", "CP1251");
    std::string cfg = InCodePage(ConfigText({"X", "Uни", "Uик", "кВ", "Откл"}), "CP1251");
    cfg.replace(0, 1, station);
    // The detector would take the byte for Mac Cyrillic, which has one there.
    CComtradeAssay record;
    record.SetEncodingChoice("WINDOWS-1251");
    ASSERT_EQ(record.Load(WriteRecord(dir, cfg)), 0);
    EXPECT_EQ(record.m_strStationName, "ПП-110 Восточный\xEF\xBF\xBD Ореховская");
    const std::vector<std::string> expected = {
        "line 1: 'ПП-110 Восточный\xEF\xBF\xBD Ореховская': 1 byte not in WINDOWS-1251 in the station name, read as U+FFFD"};
    EXPECT_EQ(record.TextRepairs().Texts(), expected);
}

// A chosen encoding holds for every load, and the codes of the strict reading do not change with it.
TEST(TextEncoding, ChosenEncodingOverridesTheDetection)
{
    CTempDir dir;
    const std::string cfg = WriteRecord(dir, InCodePage(ConfigText({"ПП-110 Восточный", "Uни", "Uик", "кВ", "Откл"}), "CP1251"));
    CComtradeAssay record;
    record.SetEncodingChoice("KOI8-R");
    ASSERT_EQ(record.Load(cfg), 0);
    EXPECT_EQ(record.TextEncoding(), "KOI8-R");
    // The same bytes by the KOI8-R table.
    EXPECT_EQ(record.m_strStationName, "оо-110 бНЯРНВМШИ");
    record.SetEncodingChoice("UTF-8");
    ASSERT_EQ(record.Load(cfg), 0);
    // Not one of the Cyrillic bytes is UTF-8: each is a U+FFFD of its own.
    EXPECT_EQ(record.m_strStationName, "\uFFFD\uFFFD-110 \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_FALSE(record.TextRepairs().IsEmpty());
    EXPECT_EQ(record.m_nAnalogCh, 2);
    EXPECT_EQ(CTextEncoding::Canonical("cp1251"), "CP1251");
    EXPECT_EQ(CTextEncoding::Canonical("Latin-1"), "ISO-8859-1");
    EXPECT_EQ(CTextEncoding::Canonical("euc-kr"), "CP949");
    EXPECT_EQ(CTextEncoding::Canonical("no-such-encoding"), "");
}

// The header and the configuration share one encoding: a header in windows-1251 names it for ASCII names
// too, and the header pane reads it so.
TEST(TextEncoding, HeaderAndConfigurationShareOneEncoding)
{
    CTempDir dir;
    const std::string cfg = WriteRecord(dir, ConfigText({"Station", "Ua", "Ub", "kV", "Trip"}));
    const std::string header = "Подстанция Восточная, отключение линии Ореховская\r\n";
    dir.Write("rec.hdr", InCodePage(header, "CP1251"));
    CComtradeAssay record;
    ASSERT_EQ(record.Load(cfg), 0);
    EXPECT_EQ(record.TextEncoding(), "WINDOWS-1251");
    EXPECT_EQ(CHeaderText::Decode(record).GetText(), header);
    EXPECT_EQ(CHeaderText::Decode(record).GetEncoding(), "WINDOWS-1251");
}

// A number field with a stray byte from 0x80 up reads as the strict reading always read it.
TEST(TextEncoding, HighBytesInNumberFieldsKeepTheStrictReading)
{
    CTempDir dir;
    std::string text = ConfigText({"Station", "Ua", "Ub", "kV", "Trip"});
    text.replace(text.find("\r\n50\r\n"), 6, "\r\n50\xB0\r\n");
    CComtradeAssay record;
    ASSERT_EQ(record.Load(WriteRecord(dir, text)), 0);
    EXPECT_EQ(record.m_nLineFreq, 50);
}

// A saved range of a record read with repairs keeps the recorder's bytes, not their UTF-8.
TEST(TextEncoding, TrimOfARepairedRecordKeepsTheTextBytes)
{
    CTempDir dir;
    const Names names{"ПП-110 Восточный", "Uни", "Uик", "кВ", "Откл"};
    // A blank before a count: only the tolerant reading takes it.
    const std::string cfgBytes = InCodePage(ConfigText(names), "CP1251");
    std::string repaired = cfgBytes;
    repaired.replace(repaired.find("3,2A,1D"), 7, "3, 2A,1D");
    const std::string cfg = WriteRecord(dir, repaired);
    CComtradeAssay record;
    CRepairList repairs;
    ASSERT_NE(record.Load(cfg), 0);
    ASSERT_EQ(record.LoadTolerant(cfg, repairs), 0);
    EXPECT_EQ(record.m_strStationName, names.station);
    CRecordTrimmer trimmer;
    const std::string written = trimmer.BuildConfig(record, 0, 3, CRecordTrimmer::EType::Ascii);
    ASSERT_FALSE(written.empty()) << trimmer.Error();
    EXPECT_EQ(written.substr(0, written.find("\r\n")), InCodePage("ПП-110 Восточный,R1,1999", "CP1251"));
    EXPECT_NE(written.find(InCodePage("1,Uни,A,,кВ,", "CP1251")), std::string::npos);
}
