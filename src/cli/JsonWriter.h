#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A JSON text written piece by piece in the bytes nlohmann/json's dump of the whole value gives (its
// indentation or the compact form, invalid UTF-8 as U+FFFD): containers are opened and closed around
// values dumped one at a time, so that a large document is never held whole. The text reaches the sink
// in pieces of at least `chunk` bytes, except the last; a text shorter than that arrives in one call.
class CJsonWriter {
public:
    using Json = nlohmann::ordered_json;
    using Sink = std::function<bool(std::string_view)>;
    static constexpr std::size_t kChunk = 1 << 20;

    // indent -1 writes the compact form.
    CJsonWriter(Sink sink, int indent, std::size_t chunk = kChunk);

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // Inside an object: the key of the next value or container.
    void Key(const std::string& key);
    void Value(const Json& value);
    void Member(const std::string& key, const Json& value);
    // Every member of an object, in its order.
    void Members(const Json& object);
    // After the whole value: the line break that ends its text.
    void LineBreak() { Append("\n"); }
    // Hands the rest to the sink; false when the sink refused any piece.
    bool Finish();

private:
    struct Level {
        bool empty = true;
    };
    // The separator, line break and indentation before an element, or nothing after a key.
    void BeforeElement();
    void Open(char bracket);
    void Close(char bracket);
    void Append(std::string_view text);
    void Indent(std::size_t depth);
    std::string Dump(const Json& value) const;

    Sink m_sink;
    int m_nIndent;
    std::size_t m_nChunk;
    std::string m_buffer;
    std::vector<Level> m_levels;
    bool m_bAfterKey = false;
    bool m_bFailed = false;
};
