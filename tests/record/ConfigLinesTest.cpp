// The configuration's lines as views keep the line rule of SplitConfigLines.
#include "platform/FieldText.h"
#include "record/ConfigLines.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Copies the views into strings, so that lines are compared by content and not by where they are
// stored.
std::vector<std::string> Texts(const CConfigLines& lines)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size(); ++i)
        out.emplace_back(lines[i]);
    return out;
}

}  // namespace

TEST(ConfigLines, KeepTheLineRuleAndCopyOnlyWhereItDropsBytes)
{
    // A carriage return directly before a line feed can be left out by ending the view earlier, so
    // it needs no copy. In the cases marked true a dropped byte lies elsewhere, and one view over
    // the original bytes cannot skip it.
    const struct {
        const char* what;
        std::string bytes;
        bool copy;
    } cases[] = {
        {"nothing", "", false},
        {"no final line feed", "a,b\nc", false},
        {"line feeds only", "\n\n", false},
        {"carriage returns before line feeds", "a,b\r\nc\r\n", false},
        {"the highest kept byte", "x\x7F\n", false},
        {"a carriage return inside a line", "a\rb\n", true},
        {"a carriage return at the end", "x\r", true},
        {"two carriage returns before a line feed", "a\r\r\nb", true},
        {"tabs and high bytes", "Sub\xBC\xAD\tX\x1A\n1,2", true},
        {"a zero byte", std::string("a\0b\r\n", 5), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CConfigLines lines(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(Texts(lines), SplitConfigLines(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(lines.IsCopy(), c.copy);
        if (!c.copy) {  // views into the bytes, not a copy of them
            // The upper limit is inclusive because an empty line may start just past the last
            // byte, as it does when there are no bytes at all.
            for (size_t i = 0; i < lines.size(); ++i)
                EXPECT_TRUE(lines[i].data() >= c.bytes.data() && lines[i].data() <= c.bytes.data() + c.bytes.size());
        }
        // A copy of the lines reads the same, whether they view the bytes or hold their own.
        const CConfigLines copied = lines;
        EXPECT_EQ(Texts(copied), Texts(lines));
    }
}

// Lines given as a vector skip the line rule: "x\r" keeps its carriage return here, while the same
// text passed as bytes loses it. Indexing is checked, so position 4 of four lines throws. An empty
// vector stays without lines.
TEST(ConfigLines, LinesAlreadySplitStayAsGiven)
{
    const std::vector<std::string> given = {"A,B,1999", "", "x\r", "  "};
    CConfigLines lines(given);
    EXPECT_TRUE(lines.IsCopy());
    EXPECT_EQ(Texts(lines), given);
    EXPECT_THROW(lines[given.size()], std::out_of_range);
    lines.clear();
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(CConfigLines(std::vector<std::string>{}).empty());
}
