/*
 * Checks the basic helpers for formatting, containers, compact text, colours and number parsing,
 * mostly at their edges: long texts, bad indexes, self-assignment and values out of range. The
 * tests share no objects, but the locale test changes a setting of the whole process and must put
 * it back.
 */
#include "platform/Array.h"
#include "platform/Colour.h"
#include "platform/CompactText.h"
#include "platform/Format.h"
#include "platform/NumberText.h"
#include "platform/OwnedList.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <memory>

TEST(Format, FormatsLikePrintfIncludingLongTexts)
{
    EXPECT_EQ(Format("%d-%d, %.6f", 2015, 11, 3.25), "2015-11, 3.250000");
    EXPECT_EQ(Format("파일 오류:%d", 5), "파일 오류:5");
    // Long enough to show a result cut off at a small fixed buffer.
    const std::string longText(1000, 'x');
    EXPECT_EQ(Format("<%s>", longText.c_str()), "<" + longText + ">");
}

TEST(CheckedContainers, OutOfRangeAccessThrowsInvalidArgument)
{
    CArray<int> arr;
    arr.Add(7);
    EXPECT_EQ(arr[0], 7);
    EXPECT_THROW(arr.GetAt(1), CInvalidArgException);
    EXPECT_THROW(arr.GetAt(-1), CInvalidArgException);
    EXPECT_THROW(arr.SetAt(3, 1), CInvalidArgException);

    COwnedList<int> list;
    EXPECT_THROW(list.GetHead(), CInvalidArgException);
    list.AddTail(std::make_unique<int>(2));
    list.AddHead(std::make_unique<int>(1));
    EXPECT_EQ(*list.GetHead(), 1);
    EXPECT_EQ(*list.GetTail(), 2);
    EXPECT_THROW(list.GetAt(2), CInvalidArgException);
    // The list holds two items, so position 5 is refused.
    EXPECT_THROW(list.InsertAt(5, std::make_unique<int>(3)), CInvalidArgException);
}

TEST(CompactText, HoldsAnyTextAndNothingWhileEmpty)
{
    const std::string withZero("a\0b", 3);
    // Covers no text, one character, a zero byte inside and a length above 255.
    for (const std::string& text : {std::string(), std::string("A"), withZero, std::string(300, 'x')}) {
        CCompactText t(text);
        EXPECT_EQ(t.Str(), text);
        EXPECT_EQ(t.size(), text.size());
        EXPECT_EQ(t.empty(), text.empty());
        EXPECT_TRUE(t == text);
    }
    CCompactText a("Bay 1");
    CCompactText b(a);
    b = "Bay 2";
    EXPECT_EQ(a.Str(), "Bay 1");  // a copy has a block of its own
    // The source lies in the block being replaced, so the assignment must copy it before letting
    // that block go.
    a = a.View().substr(4);        // a view of itself
    EXPECT_EQ(a.Str(), "1");
    a = b;
    EXPECT_EQ(a.Str(), "Bay 2");
    CCompactText moved(std::move(b));
    EXPECT_EQ(moved.Str(), "Bay 2");
    moved = "";
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.View(), "");
}

TEST(Colour, PacksRedLowestAsColorref)
{
    // Red fills the low byte, green the next and blue the third: 255, 128, 0 gives FF, 80, 00 from
    // the bottom up.
    EXPECT_EQ(RGB(255, 128, 0), 0x0080FFu);
    EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
    EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

TEST(NumberText, FollowsTheCLibraryRules)
{
    struct Case {
        const char* text;
        // Also compared with TextToInt, so the values must fit an int. Parsing stops at the first
        // character that does not belong: "1e3" is 1 as an integer but 1000 as a double.
        long long asInt;
        double asDouble;
    };
    const Case cases[] = {
        {"50", 50, 50.0},        {"  -12xyz", -12, -12.0}, {"59.94", 59, 59.94}, {"", 0, 0.0},
        {"abc", 0, 0.0},         {"+7", 7, 7.0},           {"1e3", 1, 1000.0},  {"\t 3", 3, 3.0},
        {"4000Hz", 4000, 4000.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToInt64(c.text), c.asInt) << c.text;
        EXPECT_EQ(TextToInt(c.text), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(TextToDouble(c.text), c.asDouble) << c.text;
    }
}

TEST(NumberText, SaturatesInsteadOfOverflowing)
{
    EXPECT_EQ(TextToInt("99999999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(TextToInt("-99999999999999"), std::numeric_limits<int>::min());
    EXPECT_EQ(TextToInt64("999999999999999999999999"), std::numeric_limits<long long>::max());
    EXPECT_EQ(TruncToInt(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(TruncToInt(-1e300), std::numeric_limits<int>::min());
    // A plain cast of NaN or of a value too large for int is undefined in C++, so both need a
    // fixed result.
    EXPECT_EQ(TruncToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TruncToInt(-2.9), -2);
}

TEST(NumberText, IgnoresTheProcessLocale)
{
    // A desktop session may run with a decimal comma; the files always use a point.
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Runs even when setlocale returned null and the locale stayed as it was.
    EXPECT_DOUBLE_EQ(TextToDouble("0.25"), 0.25);
    // Put back before the skip below, which leaves the test at once; later tests would otherwise
    // run with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    if (set == nullptr)
        GTEST_SKIP() << "no German locale on this machine; the C locale case passed";
}
