/*
 * Lays out a disturbance summary as a table: the findings on top, then the status events under
 * their own title and headings. Lines gathers the findings as plain data without touching the
 * sheet, LineCells and EventCells turn data into texts, and Fill writes them. Fill also records
 * where the events start and each event's position, from which EventPosition and FirstEventRow
 * answer for a row; until a fill has stored events, both give nothing.
 */
#include "panes/SummaryGrid.h"

#include "panes/Sheet.h"
#include "platform/Format.h"

#include <cmath>

namespace {

const char* const kHeadings[CSummaryGrid::kColumns] = {
    "Item", "Value", "Sample", "ms from trigger", "ms from inception", "Remark"};
const double kWidths[CSummaryGrid::kColumns] = {22, 22, 9, 12, 12, 34};
// The heading of the events and the events' own column headings.
const COLORREF kSectionBack = RGB(222, 230, 242);

std::string Ms(const std::optional<double>& ms)
{
    return ms ? Format("%.3f", *ms) : std::string();
}

// Drops to one decimal from 10000 upwards: 9999.5 gives "9999.500 A", 12345.678 gives "12345.7 A".
// The sign does not affect the choice.
std::string Number(double value, const char* unit)
{
    const double size = std::fabs(value);
    if (size >= 1e4)
        return Format("%.1f %s", value, unit);
    return Format("%.3f %s", value, unit);
}

// The span from the inception to an instant, when both have times.
std::optional<double> AfterInception(const CDisturbanceSummary::SResult& s, const CDisturbanceSummary::SInstant& at)
{
    // Both times count from the trigger, so their difference does not depend on it: an inception
    // at -20 ms and an instant at 35 ms give 55 ms. Without either time the cell stays blank.
    if (!s.inception || !s.inception->msFromTrigger || !at.msFromTrigger)
        return std::nullopt;
    return *at.msFromTrigger - *s.inception->msFromTrigger;
}

// Makes a line for a finding tied to an instant and derives its time from the inception, so
// callers don't pass one that could disagree with the instant.
CSummaryGrid::SLine At(const CDisturbanceSummary::SResult& s, std::string item, std::string value,
                       const CDisturbanceSummary::SInstant& at, std::string remark = {})
{
    return {std::move(item), std::move(value), at, AfterInception(s, at), std::move(remark)};
}

// The earth flag has three states: unset adds nothing, while true and false each add words. Phases
// "AB" with false give "phases AB, without earth".
std::string PhasesText(const CDisturbanceSummary::SResult& s)
{
    std::string text = s.phases.empty() ? std::string() : "phases " + s.phases;
    if (s.earth)
        text += std::string(text.empty() ? "" : ", ") + (*s.earth ? "with earth" : "without earth");
    return text;
}

// The distance is added only when known, as in "0.423 of the line, 21.15 km"; without a fraction
// the distance is not shown either.
std::string PlaceText(const CPowerMeasurement::SPlace& place)
{
    if (!place.fraction)
        return "--";
    std::string text = Format("%.3f of the line", *place.fraction);
    if (place.km)
        text += Format(", %.2f km", *place.km);
    return text;
}

// Dereferences the inception unchecked, so it may be called only when there is one; Lines calls it
// only after FaultFound().
void AddFault(const CDisturbanceSummary::SResult& s, std::vector<CSummaryGrid::SLine>& lines)
{
    const std::string where = s.currentSet + (s.bay.empty() ? "" : " (bay " + s.bay + ")");
    lines.push_back(At(s, "Inception", s.currentSet, *s.inception, "on the current set " + where));
    if (s.faultType) {
        // Dated at the fault's middle instant when there is one. The time from the inception is
        // filled in separately below because that instant is optional.
        CSummaryGrid::SLine type{"Fault type", *s.faultType, s.middle, std::nullopt, PhasesText(s)};
        if (s.middle)
            type.msFromInception = AfterInception(s, *s.middle);
        lines.push_back(std::move(type));
    }
    // The clearing gets a row either way, so a fault that did not clear is stated rather than left
    // out.
    if (s.clearing)
        lines.push_back(At(s, "Clearing", "cleared", *s.clearing));
    else
        lines.push_back({"Clearing", CDisturbanceSummary::kNotCleared, std::nullopt, std::nullopt, {}});
    // The remark needs the cleared flag to be set and false; when the flag is unset the duration
    // stands without it.
    if (s.durationMs)
        lines.push_back({"Duration", Format("%.3f ms", *s.durationMs), std::nullopt, std::nullopt,
                         s.cleared && !*s.cleared ? "to the record's end" : ""});
}

void AddMagnitudes(const CDisturbanceSummary::SResult& s, std::vector<CSummaryGrid::SLine>& lines)
{
    for (const CDisturbanceSummary::SPeak& peak : s.peaks)
        lines.push_back(At(s, "Peak " + peak.name, Number(peak.value, "A"), peak.at, "instantaneous"));
    for (const CDisturbanceSummary::SFundamental& f : s.fundamentals)
        lines.push_back(At(s, "Fundamental " + f.name, Number(f.rms, "A"), f.at, "largest one-cycle RMS in the fault"));
    for (const CDisturbanceSummary::SSag& sag : s.sags) {
        // Without a percentage the value is "--", but the remark still gives both RMS voltages.
        const std::string value = sag.percent ? Format("%.1f %%", *sag.percent) : std::string("--");
        lines.push_back(At(s, "Sag " + sag.name, value, sag.at,
                           "RMS " + Number(sag.minRms, "V") + " of " + Number(sag.prefaultRms, "V") + " before"));
    }
}

// Gives two rows for a location, one row with the reason when there is none, and no row when there
// is no reason either.
void AddPlace(const CDisturbanceSummary::SResult& s, std::vector<CSummaryGrid::SLine>& lines)
{
    if (!s.location) {
        if (!s.locationReason.empty())
            lines.push_back({"Fault place", "--", std::nullopt, std::nullopt, s.locationReason});
        return;
    }
    // The middle instant fills the sample and trigger columns, while the time from the inception
    // is left blank in both place rows.
    lines.push_back(
        {"Place (reactance)", PlaceText(s.location->reactance), s.middle, std::nullopt, "loop " + s.location->loop});
    lines.push_back(
        {"Place (Takagi)", PlaceText(s.location->takagi), s.middle, std::nullopt, "loop " + s.location->loop});
}

void AddContacts(const CDisturbanceSummary::SResult& s, std::vector<CSummaryGrid::SLine>& lines)
{
    using EAction = CEventSequence::EAction;
    const std::pair<EAction, const char*> operated[] = {{EAction::Trip, "Trip"},
                                                        {EAction::BreakerOpen, "Breaker open"}};
    // Only the first event of each action after the inception gets a row; a null result means
    // there was none and adds nothing.
    for (const auto& [action, item] : operated)
        if (const CEventSequence::SEvent* event = s.events.FirstAfterInception(action)) {
            CDisturbanceSummary::SInstant at{event->position, event->sample, event->msFromTrigger, std::nullopt};
            // Uses the event's own time from the inception rather than AfterInception, so this row
            // matches the same event in the list below.
            lines.push_back({item, event->name, at, event->msFromInception, "operating time from the inception"});
        }
    // A reclosing spans two instants, so its times go into the remark and the instant columns stay
    // blank.
    for (const CEventSequence::SReclosing& r : s.events.Reclosings())
        lines.push_back({"Reclosing " + r.name, Format("dead time %.3f ms", r.deadMs), std::nullopt, std::nullopt,
                         Format("open at %.3f ms, closed at %.3f ms", r.openMs, r.closeMs)});
}

}  // namespace

CSummaryGrid::CSummaryGrid(CSheet& sheet) : m_sheet(sheet)
{}

const char* const* CSummaryGrid::Headings()
{
    return kHeadings;
}

// Fixes the order of the findings. Contacts and notes are listed even without a fault, when the
// only other line possible is the fault type.
std::vector<CSummaryGrid::SLine> CSummaryGrid::Lines(const CDisturbanceSummary::SResult& s)
{
    std::vector<SLine> lines;
    if (s.FaultFound()) {
        AddFault(s, lines);
        AddMagnitudes(s, lines);
        AddPlace(s, lines);
    } else if (s.faultType) {
        lines.push_back({"Fault type", *s.faultType, std::nullopt, std::nullopt, {}});
    }
    AddContacts(s, lines);
    for (const std::string& note : s.notes)
        lines.push_back({"Note", note, std::nullopt, std::nullopt, {}});
    return lines;
}

// Returns the cells in the order of kHeadings. A line without an instant leaves the sample and
// trigger time blank, but its time from the inception is handled on its own.
std::vector<std::string> CSummaryGrid::LineCells(const SLine& line)
{
    return {line.item,
            line.value,
            line.at ? std::to_string(line.at->sample) : std::string(),
            line.at ? Ms(line.at->msFromTrigger) : std::string(),
            Ms(line.msFromInception),
            line.remark};
}

std::vector<std::string> CSummaryGrid::EventCells(const CEventSequence::SEvent& event)
{
    // Can be null for an action without a name; it is tested below because a std::string must not
    // be built from a null pointer.
    const char* action = CEventSequence::ActionName(event.action);
    return {event.name,
            std::to_string(event.state),
            std::to_string(event.sample),
            Ms(event.msFromTrigger),
            Ms(event.msFromInception),
            action != nullptr ? action : ""};
}

// Reads kColumns cells without checking the size, so each caller has to pass at least that many.
void CSummaryGrid::PutCells(int row, const std::vector<std::string>& cells)
{
    for (int col = 1; col <= kColumns; ++col)
        m_sheet.SetText(col, row, cells[static_cast<size_t>(col - 1)]);
}

void CSummaryGrid::Fill(const CDisturbanceSummary::SResult& summary)
{
    const std::vector<SLine> lines = Lines(summary);
    const std::vector<CEventSequence::SEvent>& events = summary.events.Events();
    // The findings, the events' title row and their headings, the events.
    m_nFirstEventRow = static_cast<int>(lines.size()) + 3;
    m_arrEventPositions.clear();
    m_sheet.SetMaxCols(kColumns);
    // With 10 findings the title is row 11, the headings row 12 and the first event row 13; 4
    // events then need 13 - 1 + 4 = 16 rows.
    m_sheet.SetMaxRows(m_nFirstEventRow - 1 + static_cast<int>(events.size()));
    for (int col = 1; col <= kColumns; ++col) {
        m_sheet.SetText(col, 0, kHeadings[col - 1]);
        m_sheet.SetColWidth(col, kWidths[col - 1]);
    }
    int row = 1;
    for (const SLine& line : lines)
        PutCells(row++, LineCells(line));
    const int title = row++;
    m_sheet.SetText(1, title, events.empty() ? std::string(kEventsTitle) + ": no status changes" : kEventsTitle);
    m_sheet.AddCellSpan(1, title, kColumns, 1);
    PutCells(row, {"Channel", "State", "Sample", "ms from trigger", "ms from inception", "Meaning"});
    for (int col = 1; col <= kColumns; ++col) {
        m_sheet.SetBackColor(col, title, kSectionBack);
        m_sheet.SetBackColor(col, row, kSectionBack);
    }
    ++row;
    for (const CEventSequence::SEvent& event : events) {
        PutCells(row++, EventCells(event));
        // Added in the same order as the rows, so that the k-th entry belongs to row
        // m_nFirstEventRow + k.
        m_arrEventPositions.push_back(event.position);
    }
}

// Maps a sheet row back to its event's position. With the first event in row 13, row 14 gives
// entry 1; findings, title, headings and rows past the last event give nothing.
std::optional<int> CSummaryGrid::EventPosition(int row) const
{
    const int k = row - m_nFirstEventRow;
    if (k < 0 || k >= static_cast<int>(m_arrEventPositions.size()))
        return std::nullopt;
    return m_arrEventPositions[static_cast<size_t>(k)];
}

std::optional<int> CSummaryGrid::FirstEventRow() const
{
    // Without events, m_nFirstEventRow points one past the sheet's last row, so it must not be
    // handed out.
    if (m_arrEventPositions.empty())
        return std::nullopt;
    return m_nFirstEventRow;
}

std::string CSummaryGrid::CopyText() const
{
    return m_sheet.TabSeparatedText();
}
