#include "cli/RecordReport.h"

#include <gtest/gtest.h>

#include <cmath>

// Texts of a record are bytes and analysis values may be NaN: the printed text must still parse.
TEST(RecordReport, TextParsesBackForAnyBytesAndNumbers)
{
    using Json = nlohmann::ordered_json;
    const struct Case {
        const char* what;
        Json value;
        Json expected;  // what parsing the text gives back, of the same type
    } cases[] = {
        {"escapes and UTF-8", "q\"\\\n\x01 \xE2\x88\xA0", "q\"\\\n\x01 \xE2\x88\xA0"},
        {"invalid byte", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"NaN", std::nan(""), nullptr},
        {"infinity", -HUGE_VAL, nullptr},
        {"whole double stays a double", 2.0, 2.0},
        {"integer", -3, -3},
    };
    for (const Case& c : cases) {
        const std::string text = CRecordReport::Text(Json::array({c.value}));
        Json parsed;
        ASSERT_NO_THROW(parsed = Json::parse(text)) << c.what << ": " << text;
        EXPECT_EQ(parsed[0], c.expected) << c.what << ": " << text;
        EXPECT_EQ(parsed[0].type(), c.expected.type()) << c.what << ": " << text;
    }
}
