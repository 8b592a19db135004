/*
 * Checks how configuration text is cut up: raw bytes into lines, a line into fields, and fields
 * into stripped or checked values.
 */
#include "platform/FieldText.h"

#include <gtest/gtest.h>

using Fields = std::vector<std::string>;

TEST(FieldText, SplitsAtEveryCommaWithoutQuoting)
{
    EXPECT_EQ(SplitFields("a,b,c"), (Fields{"a", "b", "c"}));
    EXPECT_EQ(SplitFields("a,,c"), (Fields{"a", "", "c"}));
    EXPECT_EQ(SplitFields("a,"), (Fields{"a", ""}));
    EXPECT_EQ(SplitFields("abc"), (Fields{"abc"}));
    // There is one field more than there are commas, so empty text still gives one empty field.
    EXPECT_EQ(SplitFields(""), (Fields{""}));
    // A quote is an ordinary character and does not protect the comma.
    EXPECT_EQ(SplitFields("\"x,y\""), (Fields{"\"x", "y\""}));
}

TEST(FieldText, StripsBlanksOnly)
{
    EXPECT_EQ(StripSpaces(" k V  ", StripMode::Trailing), " k V");
    EXPECT_EQ(StripSpaces(" k V  ", StripMode::All), "kV");
    EXPECT_EQ(StripSpaces("\tA\t", StripMode::All), "\tA\t");
    EXPECT_EQ(StripSpaces("   ", StripMode::Trailing), "");
}

TEST(FieldText, CharacterChecksPassEmptyFields)
{
    // An empty field passes, so a caller that needs a number must test for emptiness itself.
    EXPECT_TRUE(IsDigitsOnly(""));
    EXPECT_TRUE(IsDigitsOnly("0123"));
    EXPECT_FALSE(IsDigitsOnly("12 "));
    EXPECT_TRUE(IsDigitsAndPoints("59.94"));
    EXPECT_FALSE(IsDigitsAndPoints("-1"));
}

TEST(FieldText, LineRuleDropsControlAndHighBytes)
{
    const std::string crlf = "a,b\r\nc\r\n";
    // The final line end leaves an empty last entry.
    EXPECT_EQ(SplitConfigLines(crlf.data(), crlf.size()), (Fields{"a,b", "c", ""}));
    const std::string noFinal = "x\ny";
    EXPECT_EQ(SplitConfigLines(noFinal.data(), noFinal.size()), (Fields{"x", "y"}));
    // Latin letters followed by two CP949 letters keep the Latin letters only; tabs go too.
    const std::string high = "Sub\xBC\xAD\xBF\xEF\tX\x1A\n";
    EXPECT_EQ(SplitConfigLines(high.data(), high.size()), (Fields{"SubX", ""}));
    EXPECT_EQ(SplitConfigLines("", 0), (Fields{""}));
}
