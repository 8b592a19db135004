/*
 * Checks the exact text CJsonWriter builds for nested values, including escaped characters and an
 * invalid UTF-8 byte replaced by U+FFFD.
 */
#include "cli/JsonWriter.h"

#include <gtest/gtest.h>

TEST(JsonWriter, WritesNestedValuesAndEscapes)
{
    CJsonWriter json;
    json.BeginObject();
    json.Key("a");
    json.Int(-3);
    json.Key("text");
    json.String("q\"\\\n\x01 ∠ \xFF");
    json.Key("list");
    // The product overflows to infinity, written as null.
    json.DoubleArray({0.1, 2.0, 1e300 * 1e300});
    json.Key("empty");
    json.BeginArray();
    json.EndArray();
    json.EndObject();
    EXPECT_EQ(json.Text(),
              "{\n  \"a\": -3,\n  \"text\": \"q\\\"\\\\\\u000a\\u0001 ∠ \xEF\xBF\xBD\",\n"
              "  \"list\": [\n    0.1,\n    2.0,\n    null\n  ],\n  \"empty\": []\n}");
}
