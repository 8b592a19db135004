/*
 * Cuts configuration bytes into lines at line feeds and finds each line through a table of 32-bit
 * offsets. A first scan decides whether lines can point straight into the caller's bytes; if not,
 * the kept characters are packed into one owned string. Both forms close the table with an end
 * offset, so n lines take n + 1 entries and operator[] reads two neighbours.
 */
#include "record/ConfigLines.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

bool Kept(unsigned char c, bool keepHighBytes)
{
    // Control characters, tabs included, are dropped in both modes, while 0x7F stays.
    return c >= 0x20 && (keepHighBytes || c <= 0x7F);
}

// Whether the line rule drops nothing but carriage returns just before line feeds.
bool ViewsSuffice(const char* data, std::size_t length, bool keepHighBytes)
{
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (Kept(c, keepHighBytes) || c == 0x0A)
            continue;
        // A carriage return elsewhere, even as the last byte, would have to vanish from within a
        // line, which a view cannot do.
        if (c == 0x0D && i + 1 < length && data[i + 1] == 0x0A)
            continue;
        return false;
    }
    return true;
}

}  // namespace

CConfigLines::CConfigLines(const char* data, std::size_t length, bool keepHighBytes)
{
    CheckLength(length);
    const std::size_t feeds = static_cast<std::size_t>(std::count(data, data + length, '\n'));
    // One start at 0, one per line feed, and the end: "a\nb" gives 0, 2, 3, and empty input gives
    // 0, 0, which is one empty line.
    m_starts.reserve(feeds + 2);
    m_starts.push_back(0);
    if (ViewsSuffice(data, length, keepHighBytes)) {
        m_pBytes = data;
        for (std::size_t i = 0; i < length; ++i)
            if (data[i] == '\n')
                m_starts.push_back(static_cast<std::uint32_t>(i + 1));
        m_starts.push_back(static_cast<std::uint32_t>(length));
        return;
    }
    m_bCopy = true;
    m_strText.reserve(length - feeds);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == 0x0A)
            m_starts.push_back(static_cast<std::uint32_t>(m_strText.size()));
        else if (Kept(c, keepHighBytes))
            m_strText.push_back(static_cast<char>(c));
    }
    m_starts.push_back(static_cast<std::uint32_t>(m_strText.size()));
}

// The text is taken as it stands, unfiltered; an empty list leaves the single offset 0, hence no
// lines.
CConfigLines::CConfigLines(const std::vector<std::string>& lines) : m_bCopy(true)
{
    std::size_t total = 0;
    for (const std::string& line : lines)
        total += line.size();
    CheckLength(total);
    m_strText.reserve(total);
    m_starts.reserve(lines.size() + 1);
    for (const std::string& line : lines) {
        m_starts.push_back(static_cast<std::uint32_t>(m_strText.size()));
        m_strText += line;
    }
    m_starts.push_back(static_cast<std::uint32_t>(m_strText.size()));
}

std::string_view CConfigLines::operator[](std::size_t i) const
{
    if (i >= size())
        throw std::out_of_range("configuration line");
    const std::size_t begin = m_starts[i];
    std::size_t end = m_starts[i + 1];
    // In the bytes given every line but the last ends in a line feed, with perhaps a carriage return before it.
    if (!m_bCopy && i + 1 < size()) {
        --end;
        if (end > begin && m_pBytes[end - 1] == '\r')
            --end;
    }
    return {Base() + begin, end - begin};
}

void CConfigLines::clear()
{
    m_pBytes = nullptr;
    m_strText.clear();
    m_strText.shrink_to_fit();
    m_bCopy = false;
    m_starts.clear();
    m_starts.shrink_to_fit();
}

void CConfigLines::CheckLength(std::size_t length) const
{
    // Configurations are far shorter; the limit only keeps the offsets small.
    if (length > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("configuration lines longer than 4 GiB");
}
