/*
 * Collects repairs up to a fixed number and only counts those beyond it, so a badly damaged input
 * cannot grow the list without bound. Entries come in through Add alone, as Append uses it too.
 */
#include "record/RepairList.h"

#include <algorithm>
#include <utility>

namespace {

// Cut at a character boundary so that a UTF-8 text stays valid.
std::string CutFound(std::string text)
{
    if (text.size() <= CRepairList::kMaxFoundBytes)
        return text;
    std::size_t end = CRepairList::kMaxFoundBytes;
    // A 3-byte character at bytes 159 to 161 puts a continuation byte at 160, so end steps back to
    // 159 and the whole character goes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text + "...";
}

}  // namespace

void CRepairList::Add(long long line, std::string field, std::string found, std::string assumed)
{
    if (m_entries.size() >= kMaxEntries) {
        ++m_nDropped;
        return;
    }
    m_entries.push_back(SRepair{line, std::move(field), CutFound(std::move(found)), std::move(assumed)});
}

// Entries that find no room here join m_nDropped, and those that other had already dropped are
// added after.
void CRepairList::Append(const CRepairList& other)
{
    for (const SRepair& r : other.m_entries)
        Add(r.line, r.field, r.found, r.assumed);
    m_nDropped += other.m_nDropped;
}

void CRepairList::Clear()
{
    m_entries.clear();
    m_nDropped = 0;
}

void CRepairList::SortByLine()
{
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const SRepair& a, const SRepair& b) { return a.line < b.line; });
}

std::vector<std::string> CRepairList::Texts() const
{
    std::vector<std::string> texts;
    texts.reserve(m_entries.size() + 1);
    for (const SRepair& r : m_entries)
        texts.push_back(r.Text());
    if (m_nDropped > 0)
        texts.push_back("... and " + std::to_string(m_nDropped) + " more repairs");
    return texts;
}
