/*
 * Finds a set by linear search, the returned pointer lasting only until m_arrSets reallocates, and
 * fills in missing bay lines.
 */
#include "power/PowerSystem.h"

const CPhaseSet* CPowerSystem::FindSet(const std::string& name) const
{
    for (const CPhaseSet& set : m_arrSets)
        if (set.m_strName == name)
            return &set;
    return nullptr;
}

void CPowerSystem::FillLine(const CLineData& line)
{
    for (CBay& bay : m_arrBays)
        if (!bay.m_line)
            bay.m_line = line;
}
