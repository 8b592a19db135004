#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes one JSON value with two-space indentation. Texts are passed as bytes; invalid UTF-8 bytes
// are written as U+FFFD so that the output stays valid JSON.
class CJsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);

    void String(std::string_view text);
    void Int(std::int64_t value);
    void Double(double value);  // shortest text that reads back to the same double; null when not finite
    void Bool(bool value);
    void Null();

    template <typename T>
    void IntArray(const std::vector<T>& values)
    {
        BeginArray();
        for (const T& v : values)
            Int(static_cast<std::int64_t>(v));
        EndArray();
    }
    void DoubleArray(const std::vector<double>& values);
    void StringArray(const std::vector<std::string>& values);

    const std::string& Text() const { return m_out; }

private:
    void BeforeValue();
    void WriteQuoted(std::string_view text);
    void NewLine();

    std::string m_out;
    std::vector<bool> m_hasItems;  // one per open container
    bool m_afterKey = false;
};
