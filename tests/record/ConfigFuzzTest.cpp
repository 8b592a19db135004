// Deterministic random damage to valid configurations: every load ends with 0 or a known code.
#include "record/ComtradeAssay.h"
#include "support/ConfigText.h"

#include <gtest/gtest.h>

#include <random>
#include <map>
#include <set>

namespace {

const std::set<int> kKnownCodes = {0, 1, 2, 3, 5, 6, 7, 8, 18, 19, 20, 21, 22, 23, 24, 25, 4, 17};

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

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

std::string Mutate(std::string text, std::mt19937& rng)
{
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const int rounds = 1 + static_cast<int>(pick(4));
    for (int r = 0; r < rounds; ++r) {
        switch (pick(7)) {
        case 0:  // flip bytes
            for (int k = 0; k < 3 && !text.empty(); ++k)
                text[pick(text.size())] = static_cast<char>(pick(256));
            break;
        case 1:  // cut the file
            text.resize(pick(text.size() + 1));
            break;
        case 2: {  // cut a line
            std::vector<std::string> lines = Split(text);
            std::string& line = lines[pick(lines.size())];
            line.resize(pick(line.size() + 1));
            text = Join(lines);
            break;
        }
        case 3:
        case 4: {  // remove or double a field
            std::vector<std::string> lines = Split(text);
            std::string& line = lines[pick(lines.size())];
            std::vector<std::string> fields;
            size_t start = 0;
            for (size_t c; (c = line.find(',', start)) != std::string::npos; start = c + 1)
                fields.push_back(line.substr(start, c - start));
            fields.push_back(line.substr(start));
            const size_t f = pick(fields.size());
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
        const std::string& rev = revisions[static_cast<size_t>(i) % revisions.size()];
        lines[0] = "Station A,Dev1," + rev;
        const std::string text = Mutate(JoinLines(lines), rng);
        CComtradeAssay record;
        const int code = LoadConfigText(record, text);
        ASSERT_TRUE(kKnownCodes.count(code)) << "code " << code << " for:\n" << text;
        ++seen[code];
        record.DeleteGroups();
    }
    // The mutations reach well into the file, not just its first lines.
    EXPECT_GE(seen.size(), 12u);
}
