/*
 * Builds JSON text by appending to one string, placing commas, line breaks and indentation on the
 * way. Each value, key or container start first passes through BeforeValue, which decides from
 * m_afterKey and the innermost entry of m_hasItems what has to come before it. The Begin methods
 * push an entry and the End methods pop it, so the caller must balance them and let one value
 * follow each key.
 */
#include "cli/JsonWriter.h"

#include <charconv>
#include <cmath>

void CJsonWriter::NewLine()
{
    m_out.push_back('\n');
    m_out.append(m_hasItems.size() * 2, ' ');
}

// A value after a key stays on the key's line, and one outside any container gets nothing in
// front. Otherwise it starts a new line, with a comma unless it is the container's first item.
void CJsonWriter::BeforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_hasItems.empty())
        return;
    if (m_hasItems.back())
        m_out.push_back(',');
    m_hasItems.back() = true;
    NewLine();
}

void CJsonWriter::BeginObject()
{
    BeforeValue();
    m_out.push_back('{');
    m_hasItems.push_back(false);
}

void CJsonWriter::EndObject()
{
    // The entry is popped before NewLine, so the closing brace lines up with the parent's
    // indentation. An empty object gets no line break and comes out as {}.
    const bool had = m_hasItems.back();
    m_hasItems.pop_back();
    if (had)
        NewLine();
    m_out.push_back('}');
}

void CJsonWriter::BeginArray()
{
    BeforeValue();
    m_out.push_back('[');
    m_hasItems.push_back(false);
}

void CJsonWriter::EndArray()
{
    const bool had = m_hasItems.back();
    m_hasItems.pop_back();
    if (had)
        NewLine();
    m_out.push_back(']');
}

void CJsonWriter::Key(std::string_view key)
{
    BeforeValue();
    WriteQuoted(key);
    m_out.append(": ");
    m_afterKey = true;
}

namespace {

// Length of a valid UTF-8 sequence starting at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    else
        return 0;
    // A sequence cut off by the end of the text counts as invalid.
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

}  // namespace

void CJsonWriter::String(std::string_view text)
{
    BeforeValue();
    WriteQuoted(text);
}

void CJsonWriter::WriteQuoted(std::string_view text)
{
    m_out.push_back('"');
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            m_out.push_back('\\');
            m_out.push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            m_out.append("\\u00");
            m_out.push_back(hex[c >> 4]);
            m_out.push_back(hex[c & 15]);
        } else if (c < 0x80) {
            m_out.push_back(static_cast<char>(c));
        } else if (const size_t n = Utf8Length(text, i); n > 0) {
            m_out.append(text.substr(i, n));
            // The loop's own ++i takes the last step: a three-byte sequence adds 2 here.
            i += n - 1;
        } else {
            // One byte is replaced and the scan goes on with the next, so valid text after a bad
            // byte is kept.
            m_out.append("\xEF\xBF\xBD");
        }
    }
    m_out.push_back('"');
}

void CJsonWriter::Int(std::int64_t value)
{
    BeforeValue();
    m_out.append(std::to_string(value));
}

void CJsonWriter::Double(double value)
{
    BeforeValue();
    if (!std::isfinite(value)) {
        m_out.append("null");
        return;
    }
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, result.ptr);
    // Keeps a whole number recognisable as a double: 5 is written as 5.0, while 1e+20 already has
    // an exponent and stays as it is.
    if (text.find_first_of(".eE") == std::string::npos)
        text.append(".0");
    m_out.append(text);
}

void CJsonWriter::Bool(bool value)
{
    BeforeValue();
    m_out.append(value ? "true" : "false");
}

void CJsonWriter::Null()
{
    BeforeValue();
    m_out.append("null");
}

void CJsonWriter::DoubleArray(const std::vector<double>& values)
{
    BeginArray();
    for (const double v : values)
        Double(v);
    EndArray();
}

void CJsonWriter::StringArray(const std::vector<std::string>& values)
{
    BeginArray();
    for (const std::string& v : values)
        String(v);
    EndArray();
}
