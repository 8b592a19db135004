// The writer of JSON in pieces against nlohmann/json's dump of the whole value.
#include "cli/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Writes a value through the writer, opening and closing every container around its elements, down to
// `depth` levels; deeper values are written whole.
void Walk(const Json& value, int depth, CJsonWriter& out)
{
    // A depth of 0 hands the whole document over in one Value call, while a depth above its
    // nesting opens each container by hand. The depths between mix both ways in one text.
    if (depth <= 0 || !value.is_structured()) {
        out.Value(value);
        return;
    }
    if (value.is_object()) {
        out.BeginObject();
        for (const auto& [key, element] : value.items()) {
            out.Key(key);
            Walk(element, depth - 1, out);
        }
        out.EndObject();
        return;
    }
    out.BeginArray();
    for (const Json& element : value)
        Walk(element, depth - 1, out);
    out.EndArray();
}

struct Written {
    std::string text;
    std::vector<size_t> pieces;
};

// The walk feeds a sink that joins the pieces and notes their sizes. That sink never refuses a
// piece, so Finish has to succeed, and a failure there is reported in the calling test.
Written WriteWhole(const Json& value, int depth, int indent, size_t chunk)
{
    Written written;
    CJsonWriter out(
        [&written](std::string_view piece) {
            written.text.append(piece);
            written.pieces.push_back(piece.size());
            return true;
        },
        indent, chunk);
    Walk(value, depth, out);
    EXPECT_TRUE(out.Finish());
    return written;
}

}  // namespace

TEST(JsonWriter, PiecesGiveTheBytesOfTheWholeDump)
{
    const Json documents[] = {
        Json::parse(R"({"a": 1, "empty": [], "none": {}, "nested": [[], [1, [2, {}]], {"k": [true, null]}],
                        "text": "q\"\\\n\u0001 \u2220", "x": 2.0, "y": -0.1, "last": [{"deep": {"deeper": [3]}}]})"),
        Json::array(),
        Json::object(),
        Json::parse(R"([[[]], {"": ""}, 1e300, -3])"),
        Json::object({{"bad \xFF key", "bad \xFE value"}, {"nan", std::nan("")}, {"inf", -HUGE_VAL}}),
    };
    for (const Json& document : documents) {
        // An indent of -1 is the compact form on one line, 0 breaks lines without indenting them.
        for (const int indent : {-1, 0, 2, 4}) {
            // The last document holds bytes that are not UTF-8. With the default strict handler
            // dump would throw on them; replace puts U+FFFD there, and NaN and infinity come out
            // as null.
            const std::string whole = document.dump(indent, ' ', false, Json::error_handler_t::replace);
            for (const int depth : {0, 1, 2, 10}) {
                SCOPED_TRACE(whole + " indent " + std::to_string(indent) + " depth " + std::to_string(depth));
                EXPECT_EQ(WriteWhole(document, depth, indent, CJsonWriter::kChunk).text, whole);
            }
        }
    }
}

TEST(JsonWriter, TextComesInChunksAndAShortTextInOnePiece)
{
    Json big = Json::array();
    for (int i = 0; i < 5000; ++i)
        big.push_back(Json::object({{"index", i}, {"name", "S" + std::to_string(i)}}));
    const std::string whole = big.dump(2);
    const Written chunked = WriteWhole(big, 10, 2, 4096);
    EXPECT_EQ(chunked.text, whole);
    // An element takes some 45 bytes indented, so 5000 of them fill far more than ten chunks of
    // 4096.
    ASSERT_GT(chunked.pieces.size(), 10u);
    // Every piece but the last reaches the chunk and no piece holds much more than one element's text.
    for (size_t k = 0; k + 1 < chunked.pieces.size(); ++k) {
        EXPECT_GE(chunked.pieces[k], 4096u) << k;
        EXPECT_LT(chunked.pieces[k], 4096u + 200u) << k;
    }
    const Written small = WriteWhole(Json::object({{"a", Json::array({1, 2})}}), 10, -1, 4096);
    EXPECT_EQ(small.text, R"({"a":[1,2]})");
    EXPECT_EQ(small.pieces.size(), 1u);
}

TEST(JsonWriter, ASinkThatFailsMakesFinishFail)
{
    int calls = 0;
    // The sink refuses the first piece and would accept later ones, so a writer that carried on
    // would raise the count. One quoted element is already longer than the chunk of 8 bytes, so
    // the refusal comes while elements are still being written.
    CJsonWriter out([&calls](std::string_view) { return ++calls > 1; }, 2, 8);
    out.BeginArray();
    for (int i = 0; i < 10; ++i)
        out.Value("element " + std::to_string(i));
    out.EndArray();
    EXPECT_FALSE(out.Finish());
    EXPECT_EQ(calls, 1);  // nothing more is handed on after a failed piece
}
