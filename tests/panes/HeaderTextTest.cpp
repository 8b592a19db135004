// The header pane's text: every byte of the header file, as UTF-8, read in the encoding it is in.
#include "panes/HeaderText.h"
#include "record/ComtradeAssay.h"
#include "record/TextEncoding.h"
#include "support/ConfigText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

// The code points of a UTF-8 text, or an empty list when it is not UTF-8.
std::vector<unsigned> CodePoints(const std::string& text)
{
    // Walks the text one character at a time, with i on a lead byte at the top of each pass. A
    // byte that cannot lead, or a character cut short, empties the whole result, so a caller
    // cannot mistake half a text for all of it.
    std::vector<unsigned> points;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow it: 'A' gives 0, 0xC3 gives 1, 0xED gives 2.
        // Values from 0x80 to 0xBF only continue a character, so they give -1.
        const int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        // The sign is tested first, so the cast does not see -1. The last byte of the character
        // must lie inside the text: for the two bytes E2 82, extra is 2 and 0 + 2 >= 2 ends the
        // walk.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size())
            return {};
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three more
        // bytes. ED 95 9C starts as 0xD, becomes 0x355 with the second byte and 0xD55C with the
        // third.
        unsigned point = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += static_cast<size_t>(extra) + 1;
    }
    return points;
}

// The text written back in the encoding it was read in: the header's bytes again when nothing was lost.
std::string Encoded(const CHeaderText& text)
{
    const std::string& utf8 = text.GetText();
    const iconv_t cd = iconv_open(text.GetEncoding().c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "(no converter)";
    std::string bytes(utf8.size() + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* out = bytes.data();
    size_t outLeft = bytes.size();
    const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    bytes.resize(bytes.size() - outLeft);
    return ok ? bytes : "(not " + text.GetEncoding() + ")";
}

// Takes ints because values above 0x7F do not fit a braced list of signed chars. A 0 is kept,
// since the string is built by length and not from a terminated literal.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (const int v : values)
        s += static_cast<char>(v);
    return s;
}

}  // namespace

TEST(HeaderText, EachTextIsReadInTheFirstEncodingThatTakesAllOfIt)
{
    const std::string hangulUtf8 = "\xED\x95\x9C\xEA\xB8\x80";  // "한글"
    const struct Case {
        const char* what;
        std::string bytes;
        std::string encoding;
        std::string text;
    } cases[] = {
        {"empty", "", "UTF-8", ""},
        {"ASCII with Windows line ends", "Relay A\r\nFault: AG\r\n", "UTF-8", "Relay A\r\nFault: AG\r\n"},
        {"UTF-8 Hangul", "Station " + hangulUtf8 + "\r\n", "UTF-8", "Station " + hangulUtf8 + "\r\n"},
        {"UTF-8 byte order mark kept", "\xEF\xBB\xBFX", "UTF-8", "\xEF\xBB\xBFX"},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80", "UTF-8", "\xF0\x9F\x98\x80"},
        {"embedded zero ends nothing", std::string("a\0b\r\n", 5), "UTF-8", std::string("a\0b\r\n", 5)},
        {"blanks kept", "  x  \n\n", "UTF-8", "  x  \n\n"},
        // 한 C7 D1, 글 B1 DB, 국 B1 B9 in the Korean code page.
        {"CP949", Bytes({0xC7, 0xD1, 0xB1, 0xDB}), "CP949", hangulUtf8},
        {"CP949 with CRLF", "1:" + Bytes({0xC7, 0xD1, '\r', '\n', 0xB1, 0xB9, '\r', '\n'}), "CP949",
         "1:\xED\x95\x9C\r\n\xEA\xB5\xAD\r\n"},
        // 똠 (8C 63) lies outside the older Korean standard: the full code page is needed.
        {"CP949 extension", Bytes({0x8C, 0x63}), "CP949", "\xEB\x98\xA0"},
        {"CP949 with a zero byte", Bytes({0xC7, 0xD1, 0, 'A'}), "CP949",
         std::string("\xED\x95\x9C\0A", 5)},
        {"neither", Bytes({0xFF, 0xFE, 0x80}), "ISO-8859-1", "\xC3\xBF\xC3\xBE\xC2\x80"},
        {"a lead byte at the end", Bytes({'A', 0xC7}), "ISO-8859-1", "A\xC3\x87"},
        {"CP949 then a byte of neither", Bytes({0xC7, 0xD1, 0xFF, '\r', '\n'}), "ISO-8859-1",
         "\xC3\x87\xC3\x91\xC3\xBF\r\n"},
        {"UTF-8 surrogate", Bytes({0xED, 0xA0, 0x80}), "ISO-8859-1", "\xC3\xAD\xC2\xA0\xC2\x80"},
    };
    for (const Case& c : cases) {
        const CHeaderText text = CHeaderText::Decode(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(text.GetEncoding(), c.encoding) << c.what;
        EXPECT_EQ(text.GetText(), c.text) << c.what;
        EXPECT_EQ(Encoded(text), c.bytes) << c.what << ": bytes lost";
    }
    EXPECT_EQ(CHeaderText::Decode(nullptr, 0).GetText(), "");
    EXPECT_EQ(CHeaderText::EncodingName("UTF-8"), "UTF-8");
    EXPECT_EQ(CHeaderText::EncodingName("CP949"), "CP949");
    EXPECT_EQ(CHeaderText::EncodingName("ISO-8859-1"), "Latin-1");
}

// The cases stand in pairs at the edges of the valid ranges. E0 A0 80 is U+0800, the first code
// point that needs three bytes, while E0 9F BF would spell U+07FF, which fits in two. ED 9F BF is
// the last before the surrogates and ED A0 80 the first of them.
TEST(HeaderText, Utf8CheckRefusesWhatIsNotUtf8)
{
    const struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},
        {"\xED\x9F\xBF", true},      // U+D7FF
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\xC0\xAF", false},         // overlong
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},  // overlong
        {"\xED\xA0\x80", false},  // surrogate
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},
        {"\xE2\x82", false},  // cut short
        {"\xE2\x28\xA1", false},
        {"\xF0\x9F\x98", false},
        {"\xFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTextEncoding::IsValidUtf8(c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
}

// Every byte value, in an order that is neither UTF-8 nor CP949, comes back as its own code point.
TEST(HeaderText, Latin1KeepsEveryByte)
{
    std::string bytes;
    for (int b = 255; b >= 0; --b)
        bytes += static_cast<char>(b);
    const CHeaderText text = CHeaderText::Decode(bytes.data(), bytes.size());
    ASSERT_EQ(text.GetEncoding(), "ISO-8859-1");
    const std::vector<unsigned> points = CodePoints(text.GetText());
    ASSERT_EQ(points.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(points[static_cast<size_t>(i)], static_cast<unsigned>(255 - i));
}

// The record holds the header's bytes and a zero of its own after them; the text stops before it.
TEST(HeaderText, RecordTextIsTheHeaderFileAsRead)
{
    CTempDir dir;
    const std::string cfg = dir.Write("rec.cfg", JoinLines(SampleConfigLines()));
    std::string dat;  // four BINARY records: sample number, time stamp, three analog values, one status word
    for (int r = 0; r < 4; ++r)
        dat += std::string(1, static_cast<char>(r + 1)) + std::string(7, '\0') + std::string(6, '\x01') +
               std::string(2, '\0');
    dir.Write("rec.dat", dat);

    CComtradeAssay withoutHeader;
    ASSERT_EQ(withoutHeader.Load(cfg), 0);
    EXPECT_EQ(CHeaderText::Decode(withoutHeader).GetText(), "");

    const std::string header = "Relay " + Bytes({0xC7, 0xD1, '\r', '\n', 0}) + "end\r\n";
    dir.Write("rec.hdr", header);
    CComtradeAssay record;
    ASSERT_EQ(record.Load(cfg), 0);
    const CHeaderText text = CHeaderText::Decode(record);
    EXPECT_EQ(text.GetEncoding(), "CP949");
    EXPECT_EQ(text.GetText(), std::string("Relay \xED\x95\x9C\r\n\0end\r\n", 17));

    // A length shorter than the buffer is where the text ends.
    record.m_nHdrLen = 6;
    EXPECT_EQ(CHeaderText::Decode(record).GetText(), "Relay ");
    record.m_nHdrLen = -1;
    EXPECT_EQ(CHeaderText::Decode(record).GetText(), "");
}

TEST(HeaderText, CorpusHeadersDecodeWithoutLoss)
{
    const std::string corpus = CorpusDir();
    if (corpus.empty())
        GTEST_SKIP() << "no corpus";
    int headers = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        std::string ext = entry.path().extension().string();
        // Lower-casing lets names such as REC.HDR match too. The cast to unsigned char is needed
        // because tolower is undefined for negative values other than EOF.
        for (char& ch : ext)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (!entry.is_regular_file() || ext != ".hdr")
            continue;
        ++headers;
        const std::string bytes = ReadFileBytes(entry.path().string());
        const CHeaderText text = CHeaderText::Decode(bytes.data(), bytes.size());
        EXPECT_EQ(Encoded(text), bytes) << entry.path() << " as " << CHeaderText::EncodingName(text.GetEncoding());
        // A file with bytes in it must give text that CodePoints can walk to the end.
        EXPECT_FALSE(CodePoints(text.GetText()).empty() && !bytes.empty()) << entry.path();
    }
    // Without this, a corpus with no header files would pass with nothing checked.
    EXPECT_GT(headers, 0);
}
