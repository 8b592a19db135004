/*
 * Streams JSON text while tracking just enough nesting to place commas, line breaks and
 * indentation. Keys, values and opening brackets go through BeforeElement, which looks at
 * m_bAfterKey and the top of m_levels. Text gathers in m_buffer until Append or Finish hands it to
 * the sink. Begin and End calls must pair up, as Close pops the level that Open pushed.
 */
#include "cli/JsonWriter.h"

#include <utility>

CJsonWriter::CJsonWriter(Sink sink, int indent, std::size_t chunk)
    : m_sink(std::move(sink)), m_nIndent(indent), m_nChunk(chunk)
{}

void CJsonWriter::BeginObject()
{
    Open('{');
}
void CJsonWriter::EndObject()
{
    Close('}');
}
void CJsonWriter::BeginArray()
{
    Open('[');
}
void CJsonWriter::EndArray()
{
    Close(']');
}

void CJsonWriter::Key(const std::string& key)
{
    // Writes the separator for the whole member; m_bAfterKey then stops the value from adding
    // another.
    BeforeElement();
    Append(Dump(Json(key)));
    Append(m_nIndent >= 0 ? ": " : ":");
    m_bAfterKey = true;
}

void CJsonWriter::Value(const Json& value)
{
    BeforeElement();
    const std::string text = Dump(value);
    if (m_nIndent <= 0 || m_levels.empty()) {
        Append(text);
        return;
    }
    // A value dumped alone starts at depth 0: its later lines move in to where it stands. Strings
    // never hold a line break of their own, as it is escaped.
    std::size_t from = 0;
    // With indent 2 at depth 1, an inner line dumped with 2 spaces ends up with 4, and the closing
    // bracket with 2.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        Append(std::string_view(text).substr(from, at + 1 - from));
        Indent(m_levels.size());
        from = at + 1;
    }
    Append(std::string_view(text).substr(from));
}

void CJsonWriter::Member(const std::string& key, const Json& value)
{
    Key(key);
    Value(value);
}

void CJsonWriter::Members(const Json& object)
{
    for (const auto& [key, value] : object.items())
        Member(key, value);
}

bool CJsonWriter::Finish()
{
    if (!m_buffer.empty() && !m_bFailed)
        m_bFailed = !m_sink(m_buffer);
    m_buffer.clear();
    return !m_bFailed;
}

void CJsonWriter::BeforeElement()
{
    if (m_bAfterKey) {
        m_bAfterKey = false;
        return;
    }
    if (m_levels.empty())
        return;
    Level& level = m_levels.back();
    if (!level.empty)
        Append(",");
    level.empty = false;
    if (m_nIndent >= 0) {
        Append("\n");
        Indent(m_levels.size());
    }
}

void CJsonWriter::Open(char bracket)
{
    BeforeElement();
    Append(std::string_view(&bracket, 1));
    m_levels.push_back(Level());
}

void CJsonWriter::Close(char bracket)
{
    const bool empty = m_levels.back().empty;
    m_levels.pop_back();
    // An empty container closes right after it opens, as the whole dump writes "[]" and "{}".
    if (!empty && m_nIndent >= 0) {
        Append("\n");
        // The level is already popped, so the bracket lines up with the line that opened the
        // container.
        Indent(m_levels.size());
    }
    Append(std::string_view(&bracket, 1));
}

void CJsonWriter::Append(std::string_view text)
{
    m_buffer.append(text);
    if (m_buffer.size() >= m_nChunk) {
        // After a refusal the sink is not called again, but the buffer is still cleared and cannot
        // grow without end.
        if (!m_bFailed)
            m_bFailed = !m_sink(m_buffer);
        m_buffer.clear();
    }
}

void CJsonWriter::Indent(std::size_t depth)
{
    m_buffer.append(depth * static_cast<std::size_t>(m_nIndent > 0 ? m_nIndent : 0), ' ');
}

std::string CJsonWriter::Dump(const Json& value) const
{
    return value.dump(m_nIndent, ' ', false, Json::error_handler_t::replace);
}
