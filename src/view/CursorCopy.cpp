/*
 * Builds the text in three parts: the cursor lines from CCursorMeasure, the heading, and one line
 * per analog channel. The heading and ValueCells must keep the same five quantities in the same
 * order for each cursor, or values land under the wrong title.
 */
#include "view/CursorCopy.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "view/CursorMeasure.h"

#include <charconv>
#include <cmath>

namespace {

// Seven significant digits: what the single-precision sums hold, without the binary noise after them.
std::string Cell(double value)
{
    // to_chars would write a word such as "nan" here, which a spreadsheet takes as text.
    if (!std::isfinite(value))
        return {};
    char buf[64];
    // to_chars ignores the locale and writes no terminating zero, hence the length from r.ptr.
    // 1234.56789 becomes 1234.568.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    return std::string(buf, r.ptr);
}

std::string ValueCells(const CCursorValue& value)
{
    // Five tabs make five empty cells, so the columns of the next cursor stay in place.
    if (value.m_bPending)
        return "\t\t\t\t\t";
    // THD is relative to the fundamental and has no meaning when that is zero or unknown.
    const bool fundamental = value.m_dFundMag != 0 && std::isfinite(value.m_dFundMag);
    return '\t' + Cell(value.m_dInst) + '\t' + Cell(value.m_dRmsWindow) + '\t' + Cell(value.m_dFundMag) + '\t' +
           Cell(value.m_dFundPhase) + '\t' + (fundamental ? Cell(value.m_dThd) : std::string());
}

}  // namespace

std::string CCursorCopy::Text(CComtradeAssay& record)
{
    CCursorMeasure measure;
    measure.Read(record);
    std::string text;
    for (int i = 0; i < 2; ++i)
        text += "Cursor " + std::to_string(i + 1) + '\t' + std::to_string(measure.m_nSample[i]) + '\t' +
                Cell(measure.m_dFromTriggerMs[i]) + '\n';
    text += "\xCE\x94t\t" + Cell(measure.m_dDeltaMs) + '\t' + std::to_string(measure.m_nDeltaSamples) + '\n';

    text += "Channel\tUnit";
    for (const char* cursor : {"Cursor 1", "Cursor 2"})
        for (const char* quantity :
             {"instantaneous", "RMS", "fundamental magnitude", "fundamental angle (\xC2\xB0)", "THD (%)"})
            text += std::string("\t") + cursor + ' ' + quantity;
    text += '\n';
    record.ForEachObject(EGroupFilter::Analog, [&](CObjGroup&, CObj& object) {
        auto* channel = dynamic_cast<CAnalogObj*>(&object);
        if (channel == nullptr)
            return;
        std::string row = channel->GetName() + '\t' + channel->GetUnit();
        for (const int cursor : {1, 2}) {
            // The values must be brought up to the cursor's present position before they are read.
            channel->UpdateCursorValues(cursor);
            row += ValueCells(channel->GetCursorValue(cursor));
        }
        text += row + '\n';
    });
    return text;
}
