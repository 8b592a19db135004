// Deterministic random damage to valid configurations: every load ends with 0 or a known code.
#include "record/CffFile.h"
#include "record/ComtradeAssay.h"
#include "record/TolerantConfig.h"
#include "support/ConfigText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <map>
#include <set>

namespace {

// Shared by all three tests here: a load that returns anything outside this set, a negative value
// included, fails the test.
const std::set<int> kKnownCodes = {0, 1, 2, 3, 5, 6, 7, 8, 18, 19, 20, 21, 22, 23, 24, 25, 4, 17};

// Always returns at least one line, so callers can pick from the result without checking for
// empty. A final line feed yields a last empty entry: "a\nb\n" gives "a", "b" and "". That entry
// lets Join restore the text exactly.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

// Puts line feeds only between lines, which makes it the inverse of Split. An empty vector gives
// an empty text.
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

// Applies one to four rounds of damage, each to the result of the round before, so the text can
// already be empty when a round starts. The generator is passed by reference and its state runs on
// from call to call. A fixed seed therefore repeats the same texts, and an extra draw anywhere
// changes all later ones.
std::string Mutate(std::string text, std::mt19937& rng)
{
    // Returns an index from 0 to n - 1. Zero is handled apart because n - 1 would wrap around to
    // the largest size_t.
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const int rounds = 1 + static_cast<int>(pick(4));
    for (int r = 0; r < rounds; ++r) {
        switch (pick(7)) {
        case 0:  // flip bytes
            // The emptiness test is needed because an earlier round may have cut the text to
            // nothing. The new byte can be a line feed or a zero, so this can also split or merge
            // lines.
            for (int k = 0; k < 3 && !text.empty(); ++k)
                text[pick(text.size())] = static_cast<char>(pick(256));
            break;
        case 1:  // cut the file
            // The + 1 makes both ends possible: 0 empties the text, and its full size leaves it as
            // it was.
            text.resize(pick(text.size() + 1));
            break;
        case 2: {  // cut a line
            std::vector<std::string> lines = Split(text);
            // This must be a reference into the vector, since Join below writes back the vector
            // and not this variable.
            std::string& line = lines[pick(lines.size())];
            line.resize(pick(line.size() + 1));
            text = Join(lines);
            break;
        }
        case 3:
        // Two of the seven cases lead here, which doubles the weight of field damage.
        case 4: {  // remove or double a field
            std::vector<std::string> lines = Split(text);
            std::string& line = lines[pick(lines.size())];
            std::vector<std::string> fields;
            size_t start = 0;
            for (size_t c; (c = line.find(',', start)) != std::string::npos; start = c + 1)
                fields.push_back(line.substr(start, c - start));
            // The part after the last comma is added here, so even a line without a comma has one
            // field to pick.
            fields.push_back(line.substr(start));
            const size_t f = pick(fields.size());
            // The round number decides, not the generator: rounds 0 and 2 remove the field, rounds
            // 1 and 3 double it. Removing the only field leaves an empty line, not a missing one.
            if (r % 2 == 0)
                fields.erase(fields.begin() + static_cast<long>(f));
            else
                fields.insert(fields.begin() + static_cast<long>(f), fields[f]);
            line.clear();
            for (size_t i = 0; i < fields.size(); ++i)
                line += (i ? "," : "") + fields[i];
            text = Join(lines);
            break;
        }
        case 5: {  // drop or duplicate a line
            std::vector<std::string> lines = Split(text);
            // If the only line is dropped, Join returns an empty text and the next Split again
            // gives one empty line.
            const size_t i = pick(lines.size());
            if (pick(2) == 0)
                lines.erase(lines.begin() + static_cast<long>(i));
            else
                lines.insert(lines.begin() + static_cast<long>(i), lines[i]);
            text = Join(lines);
            break;
        }
        default: {  // a large or odd number somewhere
            static const char* odd[] = {"99999999999", "-1", "0", "1e308", "nan", "", " ", "4294967296", ".", "A"};
            std::vector<std::string> lines = Split(text);
            // Replaces the whole line, not one field. The bound of 10 must match the number of
            // entries in the table.
            lines[pick(lines.size())] = odd[pick(10)];
            text = Join(lines);
            break;
        }
        }
    }
    return text;
}

}  // namespace

TEST(ConfigFuzz, MutatedConfigurationsLoadOrFailWithAKnownCode)
{
    std::vector<std::string> revisions = {"1999", "1991", "2013"};
    std::mt19937 rng(20261218);
    std::map<int, int> seen;
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::string> lines = SampleConfigLines();
        // The index cycles through the three revisions, so each gets 1000 of the 3000 texts.
        const std::string& rev = revisions[static_cast<size_t>(i) % revisions.size()];
        lines[0] = "Station A,Dev1," + rev;
        const std::string text = Mutate(JoinLines(lines), rng);
        CComtradeAssay record;
        const int code = LoadConfigText(record, text);
        ASSERT_TRUE(kKnownCodes.count(code)) << "code " << code << " for:\n" << text;
        ++seen[code];
        // A load, even a failed one, can leave groups in the record until they are deleted.
        record.DeleteGroups();
    }
    // The mutations reach well into the file, not just its first lines.
    EXPECT_GE(seen.size(), 12u);
}

namespace {

// The deviations the tolerant reading takes, put in at random: blanks around a field, a number in
// exponent form, an empty field at the end, a lower-case type, a 2013 year, three-field status lines.
std::string Loosen(std::string text, std::mt19937& rng)
{
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    std::vector<std::string> lines = Split(text);
    // No step below adds or removes a line, so one Split before the loop and one Join after it are
    // enough.
    for (int r = 0, rounds = 1 + static_cast<int>(pick(6)); r < rounds; ++r) {
        std::string& line = lines[pick(lines.size())];
        switch (pick(5)) {
        case 0: {  // blanks around a field
            // The search starts at a random place, and the blanks go in front of the comma it
            // finds, or at the end of the line if none follows. With the blank put in front, "60"
            // can become " 60 ".
            const size_t comma = line.find(',', pick(line.size() + 1));
            line.insert(comma == std::string::npos ? line.size() : comma, pick(2) ? " " : "  ");
            line.insert(0, " ");
            break;
        }
        case 1: {  // the first number of the line with an exponent
            // The exponent goes right behind the first run of digits, so "1200,100" becomes
            // "1200e0,100". Digits in a name count too: "Dev1" can become "Dev1e0".
            const size_t digit = line.find_first_of("0123456789");
            if (digit != std::string::npos)
                line.insert(line.find_first_not_of("0123456789", digit) == std::string::npos ? line.size()
                                                                                            : line.find_first_not_of("0123456789", digit),
                            pick(2) ? "e0" : "E+00");
            break;
        }
        case 2:
            line += ",";
            break;
        case 3:
            // The lambda takes an unsigned char because std::tolower is undefined for negative
            // values other than EOF.
            std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            break;
        default: {  // a status line cut to three fields
            std::vector<std::string> fields;
            size_t start = 0;
            for (size_t c; (c = line.find(',', start)) != std::string::npos; start = c + 1)
                fields.push_back(line.substr(start, c - start));
            fields.push_back(line.substr(start));
            // Only lines of exactly five fields change: "1,TRIP,,,0" becomes "1,TRIP,0".
            if (fields.size() == 5)
                line = fields[0] + "," + fields[1] + "," + fields[4];
            break;
        }
        }
    }
    return Join(lines);
}

// Accepts line feeds and the bytes 0x20 to 0x7E, so tabs, carriage returns and 0x7F do not count
// as plain. High bytes fail whether char is signed or not.
bool IsPlainText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); });
}

}  // namespace

TEST(ConfigFuzz, TolerantReadingOfMutatedConfigurationsEndsWithAKnownCode)
{
    std::vector<std::string> revisions = {"1999", "1991", "2013", "2000", ""};
    std::mt19937 rng(20270105);
    std::map<int, int> seen;
    // The revision follows i modulo 5 and the kind of damage i modulo 3, so each of the 15 pairs
    // comes up 200 times.
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::string> lines = SampleConfigLines();
        const std::string& rev = revisions[static_cast<size_t>(i) % revisions.size()];
        lines[0] = rev.empty() ? "Station A,Dev1" : "Station A,Dev1," + rev;
        if (rev == "2013")
            lines.insert(lines.end(), {"-5h30,x", "B,3"});
        std::string text = JoinLines(lines);
        // By turns the text is only loosened, loosened and then mutated, or only mutated.
        text = i % 3 == 0 ? Loosen(text, rng) : Mutate(i % 3 == 1 ? Loosen(text, rng) : text, rng);
        CTolerantConfig config;
        config.Read(text.data(), text.size());
        // One rewritten line at most for every line of the text, and a bounded number of repairs.
        const size_t textLines = Split(text).size();
        ASSERT_LE(config.Lines().size(), textLines) << text;
        // A text of 10 lines with 20 commas, for example, may cause at most 4 * 30 + 2 = 122
        // repairs.
        ASSERT_LE(config.Repairs().Count(), 4 * (textLines + static_cast<size_t>(std::count(text.begin(), text.end(), ','))) + 2) << text;
        CComtradeAssay record;
        const int code = record.ParseConfigLines(config.Lines());
        ASSERT_TRUE(kKnownCodes.count(code)) << "code " << code << " for:\n" << text;
        // What the strict reading takes, the tolerant one takes too (bytes it would drop aside).
        if (IsPlainText(text)) {
            CComtradeAssay strict;
            // The comparison goes one way only: the tolerant reading may load a text that the
            // strict one refuses.
            if (LoadConfigText(strict, text) == 0) {
                ASSERT_EQ(code, 0) << text;
            }
        }
        ++seen[code];
    }
    EXPECT_GE(seen.size(), 12u);
    // More than a tenth of the texts must still load, or the checks on successful reading would
    // cover too little.
    EXPECT_GT(seen[0], 300);
}

TEST(ConfigFuzz, MutatedSingleFilesSplitWithinTheirBytes)
{
    std::mt19937 rng(20270106);
    const std::vector<std::string> datLines = {"DAT ASCII", "DAT BINARY: 40", "DAT BINARY: 999999999999", "DAT FLOAT32: 8",
                                               "DAT BINARY base64", "DAT BINARY: x"};
    for (int i = 0; i < 2000; ++i) {
        const std::string dat = datLines[static_cast<size_t>(i) % datLines.size()];
        // The payload is the same under each DAT header, so a number in the header can be far
        // larger than the bytes that follow.
        std::string text = "--- file type: CFG ---\n" + JoinLines(SampleConfigLines()) + "--- file type: HDR ---\nheader\n" +
                           "--- file type: " + dat + " ---\n" + "AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyAhIiMkJSYnKA==\n";
        text = Mutate(text, rng);
        CCffFile cff;
        const bool split = cff.Split(text.data(), text.size());
        // Both size limits are checked before the result of Split is looked at, so they must hold
        // after a failed split too.
        ASSERT_LE(cff.Cfg().size() + cff.Hdr().size() + cff.Inf().size(), text.size()) << text;
        ASSERT_LE(cff.Dat().size(), text.size()) << text;
        if (!split)
            continue;
        CTolerantConfig config;
        config.Read(cff.Cfg().data(), cff.Cfg().size(), cff.CfgFirstLine());
        CComtradeAssay record;
        const int code = record.ParseConfigLines(config.Lines());
        ASSERT_TRUE(kKnownCodes.count(code)) << "code " << code << " for:\n" << text;
    }
}
