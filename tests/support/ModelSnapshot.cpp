/*
 * Writes a record's layout and display state as text, so that a test can compare it before and
 * after drawing. The walk goes from the document through its groups to their rows; groups and rows
 * share one printer through their common base, and analog rows add their measured values.
 */
#include "support/ModelSnapshot.h"

#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"

#include <sstream>

namespace {

void Rect(std::ostringstream& out, const char* name, const CRect& rc)
{
    out << ' ' << name << '(' << rc.left << ',' << rc.top << ',' << rc.right << ',' << rc.bottom << ')';
}

void Row(std::ostringstream& out, const CObjectEx& row)
{
    Rect(out, "plot", row.m_rcPlot);
    Rect(out, "label", row.m_rcLabel);
    Rect(out, "margin", row.m_rcMargin);
    Rect(out, "header", row.GetHeaderRect());
    Rect(out, "footer", row.GetFooterRect());
    out << " c1=" << row.m_nCursor1X << " c2=" << row.m_nCursor2X << " h=" << row.m_nHeight
        << " sel=" << row.m_bSelected << " back=" << row.m_crBack << " inst=" << row.m_bInstantaneous
        << " primary=" << row.m_bShowPrimary << " scale=" << row.m_dScaleValue << ' ' << row.GetScaleUnit();
}

}  // namespace

std::string ModelSnapshot(const CComtradeAssay& record)
{
    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart, so even a change in the
    // last bit shows in the text.
    out.precision(17);
    out << "total " << record.m_nTotalWidth << 'x' << record.m_nTotalHeight << " mode " << record.m_nGroupMode << '\n';
    for (const CObjGroup* group : record.Groups()) {
        out << "group " << group->m_strName << " maxRms=" << group->m_dMaxRms;
        Row(out, *group);
        out << '\n';
        for (const CObj* object : group->m_lstObjects) {
            out << "  row " << object->m_strName << " s1=" << object->m_nCursor1Sample << " s2=" << object->m_nCursor2Sample;
            Row(out, *object);
            // Rows of other kinds fail the cast and end after the common part.
            if (const auto* analog = dynamic_cast<const CAnalogObj*>(object))
                out << " maxRms=" << analog->GetMaxRms() << " inst=" << analog->GetCursorValue(1).m_dInst
                    << " rms=" << analog->GetCursorValue(1).m_dRmsWindow;
            out << '\n';
        }
    }
    // The text holds no addresses, so equal states give equal strings.
    return out.str();
}
