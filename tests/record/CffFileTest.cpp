// Single-file records: the sections cut apart, binary data taken by its byte count, base64 decoded,
// and the load of such a file.
#include "model/AnalogObj.h"
#include "record/CffFile.h"
#include "record/ComtradeAssay.h"
#include "support/ConfigText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Packs three bytes into 24 bits and writes them as four characters, highest six bits first.
// Missing bytes at the end count as zero bits and their characters become '='. The bytes 01 02 03
// give "AQID", and 04 05 give "BAU=".
std::string Base64(const std::string& bytes)
{
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char keeps bytes above 127 from being sign-extended, which would
        // set bits outside their own eight.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// Records of a sample number, a time stamp and the three analog and two status channels of the
// sample configuration; `width` bytes per analog value. The bytes hold line feeds and a section line
// on purpose: a counted section must not be cut at them.
std::string BinaryRecords(int records, int width)
{
    std::string bytes;
    for (int n = 1; n <= records; ++n) {
        // Number and time stamp are written as 32-bit integers in the byte order of the machine
        // running the test.
        const std::uint32_t head[2] = {static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n * 833)};
        bytes.append(reinterpret_cast<const char*>(head), sizeof head);
        // All bytes of one value are equal, so neither width nor byte order matters for them. In
        // record 2 every analog byte is a line feed; record 1 holds 3, 4 and 5.
        for (int c = 0; c < 3; ++c)
            bytes.append(width, static_cast<char>(n == 2 ? '\n' : n * 3 + c));
        // The length is passed because the second byte is zero, where a plain C string would end.
        bytes.append("\x01\x00", 2);
    }
    // The false section line belongs to the returned bytes and is therefore covered by the byte
    // count. Four records of 16 bytes (width 2) plus these 24 bytes make 88; with width 4 it is 4
    // * 22 + 24 = 112.
    return bytes + "\n--- file type: CFG ---\n";
}

// Turns the sample into a revision 2013 configuration and puts the wanted data type at index 12,
// where the sample has its own.
std::vector<std::string> Config(const char* type)
{
    std::vector<std::string> lines = SampleConfigLines();
    lines[0] = "Station A,Dev1,2013";
    lines[12] = type;
    return lines;
}

// Puts the sections in the order CFG, INF, HDR, DAT. datLine goes into the last section line
// unchanged, so each caller decides on type, byte count and encoding. The next section line
// follows the configuration directly, so the joined lines have to end with a line feed.
std::string SingleFile(const std::vector<std::string>& cfg, const std::string& datLine, const std::string& dat)
{
    return "--- file type: CFG ---\n" + JoinLines(cfg) + "--- file type: INF ---\n[Public]\n--- file type: HDR ---\nFault on line 1\n" +
           "--- file type: " + datLine + " ---\n" + dat;
}

}  // namespace

TEST(CffFile, EachDataTypeAndBase64)
{
    const std::string ascii = "1,0,10,-1,3,0,1\n2,833,20,-2,4,1,1\n";
    const std::string binary = BinaryRecords(4, 2);
    const std::string wide = BinaryRecords(4, 4);
    std::string base64Lines;
    // Each 16-byte piece is encoded separately, so padding occurs inside the section as well as at
    // its end: 16 bytes are five groups of three and one byte over, giving "==". The decoder must
    // also cope with the quotes and CR LF around each line.
    for (size_t at = 0; at < binary.size(); at += 16)
        base64Lines += "\"" + Base64(binary.substr(at, 16)) + "\"\r\n";
    struct Row {
        const char* type;
        std::string datLine;
        std::string body;
        std::string bytes;  // what the data section holds
        bool base64;
        int code;
    };
    // The counted bodies end with a line feed, with nothing or with CR LF after the data; none of
    // that may reach the data section. One section line spells its type in lower case.
    const std::vector<Row> rows = {
        {"ASCII", "DAT ASCII", ascii, ascii, false, 0},
        {"BINARY", "DAT BINARY: " + std::to_string(binary.size()), binary + "\n", binary, false, 0},
        {"BINARY32", "DAT BINARY32: " + std::to_string(wide.size()), wide, wide, false, 0},
        {"FLOAT32", "DAT float32: " + std::to_string(wide.size()), wide + "\r\n", wide, false, 0},
        {"BINARY", "DAT BINARY base64", base64Lines, binary, true, 0},
    };
    CTempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.datLine);
        const std::vector<std::string> cfg = Config(row.type);
        const std::string text = SingleFile(cfg, row.datLine, row.body);
        CCffFile cff;
        ASSERT_TRUE(cff.Split(text.data(), text.size()));
        EXPECT_EQ(cff.Cfg(), JoinLines(cfg));
        EXPECT_EQ(cff.CfgFirstLine(), 2);
        EXPECT_EQ(cff.Inf(), "[Public]\n");
        EXPECT_EQ(cff.Hdr(), "Fault on line 1\n");
        // Compared by length and content, because the data contains zero bytes.
        EXPECT_EQ(std::string(cff.Dat().begin(), cff.Dat().end()), row.bytes);
        EXPECT_EQ(cff.IsDatBase64(), row.base64);
        EXPECT_TRUE(cff.IsDatReadable());
        // Upper-case extensions are single files too.
        const std::string path = dir.Write("rec.CFF", text);
        CComtradeAssay record;
        CRepairList repairs;
        EXPECT_EQ(record.LoadTolerant(path, repairs), row.code);
        EXPECT_EQ(record.m_strStationName, "Station A");
        EXPECT_EQ(record.AnalogChannels().size(), 3u);
        EXPECT_STREQ(record.m_pHdrText.data(), "Fault on line 1\n");
    }
}

TEST(CffFile, DeviationsFromTheSectionFormAreRepairs)
{
    struct Row {
        const char* what;
        std::string text;
        std::vector<std::string> repairs;
    };
    const std::string cfg = JoinLines(Config("ASCII"));
    const std::vector<Row> rows = {
        {"no colon, two dashes", "--- file type  CFG ---\n" + cfg + "-- file type: DAT ASCII ---\n1,0,1,2,3,0,0\n",
         {"line 1: '--- file type  CFG ---': section line without a colon, read as the CFG section",
          "line 16: '-- file type: DAT ASCII ---': section line with other than three dashes, read as the DAT section"}},
        {"byte-order mark", "\xEF\xBB\xBF--- file type: CFG ---\r\n" + cfg + "--- file type: DAT ASCII ---\r\n",
         {"line 1: 'EF BB BF': byte-order mark before the first line, dropped"}},
        {"short binary section", "--- file type: CFG ---\n" + cfg + "--- file type: DAT BINARY: 100 ---\n0123456789",
         {"line 16: '100': data section shorter than its byte count, read the 10 bytes there are"}},
        {"binary section without a count", "--- file type: CFG ---\n" + cfg + "--- file type: DAT BINARY ---\n0123",
         {"line 16: '--- file type: DAT BINARY ---': binary data section without a byte count, read up to the next section or the end"}},
        {"two configurations", "--- file type: CFG ---\n" + cfg + "--- file type: CFG ---\nx\n",
         {"line 16: 'CFG': second CFG section, ignored"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CCffFile cff;
        ASSERT_TRUE(cff.Split(row.text.data(), row.text.size()));
        // The whole list is compared, so a repair too many fails the row just as a missing one
        // does. The wording of the messages is fixed here too.
        EXPECT_EQ(cff.Repairs().Texts(), row.repairs);
        // The configuration section's line ends are its own.
        EXPECT_EQ(cff.Cfg().substr(0, 19), "Station A,Dev1,2013");
    }
}

TEST(CffFile, DataThatDoesNotDecodeIsNoData)
{
    // The first data line is valid and decodes to three bytes. The second is not, and it must void
    // the whole section instead of leaving those three bytes behind.
    const std::string text = SingleFile(Config("BINARY"), "DAT BINARY base64", "AQID\n*not base64*\n");
    CCffFile cff;
    // Splitting still succeeds, since the sections themselves are found. The failure shows in
    // IsDatReadable() and in the code that the load returns.
    ASSERT_TRUE(cff.Split(text.data(), text.size()));
    EXPECT_FALSE(cff.IsDatReadable());
    EXPECT_TRUE(cff.Dat().empty());
    CTempDir dir;
    CComtradeAssay record;
    CRepairList repairs;
    EXPECT_EQ(record.LoadTolerant(dir.Write("bad.cff", text), repairs), 28);
    EXPECT_EQ(repairs.Texts().back(), "line 22: '*not base64*': not base64, the data section is not read");

    // Padding and a line of its own decode.
    const std::string small = SingleFile(Config("BINARY"), "DAT BINARY base64", "AQID\nBAU=\n");
    // The same object is split again, so the result of the failed decoding must be replaced.
    ASSERT_TRUE(cff.Split(small.data(), small.size()));
    EXPECT_EQ(std::string(cff.Dat().begin(), cff.Dat().end()), std::string("\x01\x02\x03\x04\x05", 5));
}

TEST(CffFile, WithoutAConfigurationSectionTheWholeFileIsTheConfiguration)
{
    const std::string text = JoinLines(SampleConfigLines());
    CCffFile cff;
    // No section line names a configuration here, so Split returns false. The load below ends with
    // 28, the same code as for data that does not decode.
    EXPECT_FALSE(cff.Split(text.data(), text.size()));
    CTempDir dir;
    CComtradeAssay record;
    CRepairList repairs;
    // The configuration reads; without a data section there is nothing to sample.
    EXPECT_EQ(record.LoadTolerant(dir.Write("plain.cff", text), repairs), 28);
}
