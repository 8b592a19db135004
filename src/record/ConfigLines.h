#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lines of a configuration by the line rule of SplitConfigLines, held as views: into the bytes they
// were found in when the rule drops nothing there but carriage returns before line feeds, else into one
// filtered copy. A configuration of a million channel lines would otherwise cost a string a line.
class CConfigLines {
public:
    CConfigLines() = default;
    // Without a copy the lines view data, which must then outlive them unchanged. keepHighBytes keeps the
    // bytes from 0x80 up that the line rule drops, for the texts of the lines.
    CConfigLines(const char* data, std::size_t length, bool keepHighBytes = false);
    // Lines already split, held in one block.
    explicit CConfigLines(const std::vector<std::string>& lines);

    std::size_t size() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t i) const;
    // Whether the lines are held in a block of their own rather than viewing the bytes given.
    bool IsCopy() const { return m_bCopy; }
    void clear();

private:
    const char* Base() const { return m_bCopy ? m_strText.data() : m_pBytes; }
    void CheckLength(std::size_t length) const;

    const char* m_pBytes = nullptr;
    // The lines one after another without separators, when they are copied.
    std::string m_strText;
    bool m_bCopy = false;
    // Where each line starts, then the end of the last: in a copy a line ends where the next starts; in
    // the bytes given, before the line feed and a carriage return ahead of it.
    std::vector<std::uint32_t> m_starts;
};
