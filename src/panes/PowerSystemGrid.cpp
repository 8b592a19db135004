/*
 * Turns a power measurement at the record's cursors into rows of text on a sheet. BuildGrid copies
 * the system, creates the measuring object over that copy and sets the sheet's size; Refresh then
 * measures and fills, but only when the cursors or the primary side differ from the last fill.
 * Fill writes from the top down, and each set or bay returns the next free row to the one after
 * it. Rows are written even for values that could not be computed, so the layout depends on the
 * system alone.
 */
#include "panes/PowerSystemGrid.h"

#include "model/AnalogObj.h"
#include "panes/Sheet.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

const char* const kHeadings[CPowerSystemGrid::kColumns] = {"Set / Bay", "Quantity", "Value", "Unit", "Angle / X / km", "Unit"};
const double kWidths[CPowerSystemGrid::kColumns] = {12, 24, 12, 8, 14, 6};
const char* const kSequenceNames[3] = {"Zero sequence", "Positive sequence", "Negative sequence"};

// A value with the prefix that keeps it readable: kV for a primary voltage, MW for a line's power.
struct SScaled {
    std::string number;
    std::string unit;
};

// Picks the prefix by magnitude, so negative power scales like positive: -2500000 W becomes
// "-2.5000" and "MW", while 999 V stays in V.
SScaled Scaled(double value, const std::string& unit)
{
    const double size = std::fabs(value);
    if (size >= 1e6)
        return {Format("%.4f", value / 1e6), "M" + unit};
    if (size >= 1e3)
        return {Format("%.4f", value / 1e3), "k" + unit};
    return {Format("%.4f", value), unit};
}

// std::arg gives -180 to 180 degrees; negative angles are moved up one turn, so -120 is shown as
// 240.
double Degrees(const std::complex<double>& value)
{
    const double angle = std::arg(value) * 180.0 / std::numbers::pi;
    return angle < 0.0 ? angle + 360.0 : angle;
}

// Why a value is missing, then how it is made, for the tooltip.
std::string Tip(const std::string& reason, const std::string& method)
{
    if (reason.empty())
        return method;
    return reason + (method.empty() ? "" : "\n" + method);
}

// A slot whose channel index is outside the record's analog channels is left out of the list, so a
// partly assigned set names just the channels it has.
std::string ChannelsText(const CComtradeAssay& record, const CPhaseSet& set)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    std::string text;
    for (int slot = 0; slot < CPhaseSet::kSlots; ++slot) {
        const int k = set.m_arrChannel[slot];
        if (k < 0 || k >= static_cast<int>(channels.size()))
            continue;
        text += (text.empty() ? "" : ", ") + std::string(CPhaseSet::SlotName(slot)) + " = " +
                channels[static_cast<size_t>(k)]->GetName();
    }
    return text.empty() ? "no channels" : text;
}

}  // namespace

// One row before it goes to the sheet. The value starts as "--" and the other cells empty, so a
// caller that finds no result only has to set the tip.
struct CPowerSystemGrid::SRow {
    SRow(std::string groupName, std::string quantityName) : group(std::move(groupName)), quantity(std::move(quantityName)) {}
    std::string group;
    std::string quantity;
    std::string value = "--";
    std::string unit;
    std::string second;
    std::string secondUnit;
    std::string tip;
};

CPowerSystemGrid::CPowerSystemGrid(CSheet& sheet) : m_sheet(sheet) {}

CPowerSystemGrid::~CPowerSystemGrid() = default;

// The first analog channel stands for the whole record in cursors and primary side. A record
// without analog channels gets the defaults: sample 0, no pre-fault sample, secondary side.
CPowerSystemGrid::SCursors CPowerSystemGrid::CursorsOf(const CComtradeAssay& record)
{
    SCursors cursors;
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    if (channels.empty())
        return cursors;
    const CAnalogObj& first = *channels.front();
    cursors.sample = first.GetCursorSample(1);
    cursors.primary = first.IsShowPrimary();
    // The cursors are compared by their places on the timeline, not by sample number. A negative
    // place counts as not found and leaves the pre-fault sample unset.
    const int at1 = record.Timeline().FindFirst(cursors.sample);
    const int at2 = record.Timeline().FindFirst(first.GetCursorSample(2));
    // Cursor 2 before cursor 1 marks the load before the fault; after it, it is the user's other view.
    if (at2 >= 0 && at1 >= 0 && at2 < at1)
        cursors.prefault = first.GetCursorSample(2);
    return cursors;
}

// Must agree with the rows Fill writes: the frequency, then kSetRows per set and kBayRows per bay.
// With six loops a bay takes 13 rows, so two sets and one bay need 1 + 10 + 13 = 24.
int CPowerSystemGrid::RowCount(const CPowerSystem& system)
{
    return 1 + kSetRows * static_cast<int>(system.m_arrSets.size()) + kBayRows * static_cast<int>(system.m_arrBays.size());
}

void CPowerSystemGrid::BuildGrid(const CComtradeAssay& record, const CPowerSystem& system)
{
    m_system = system;
    // Built over the member copy, not the caller's system, so the measurement does not depend on
    // how long the argument lives.
    m_pMeasurement = std::make_unique<CPowerMeasurement>(record, m_system);
    // Forgets the last fill; otherwise Refresh would skip a new system whose cursors happen to be
    // the same.
    m_filledAt.reset();
    m_sheet.SetMaxCols(kColumns);
    m_sheet.SetMaxRows(RowCount(m_system));
    for (int col = 1; col <= kColumns; ++col) {
        m_sheet.SetText(col, 0, kHeadings[col - 1]);
        m_sheet.SetColWidth(col, kWidths[col - 1]);
    }
    Refresh(record);
}

// The cursors and channel names come from the record passed here, but the measuring object was
// made from BuildGrid's record, so both calls need the same one. Before BuildGrid there is nothing
// to measure with and it returns false.
bool CPowerSystemGrid::Refresh(const CComtradeAssay& record)
{
    if (!m_pMeasurement)
        return false;
    const SCursors cursors = CursorsOf(record);
    // An empty optional equals no cursors, so the first call after BuildGrid gets past this test.
    if (m_filledAt == cursors)
        return false;
    CPowerMeasurement::SOptions options;
    options.primary = cursors.primary;
    options.prefaultSample = cursors.prefault;
    Fill(record, m_pMeasurement->Measure(cursors.sample, options), cursors);
    // Set after the fill, so that a measurement that throws is tried again at the next refresh.
    m_filledAt = cursors;
    return true;
}

void CPowerSystemGrid::PutRow(int row, const SRow& values)
{
    // In the column order of kHeadings; the two lists have to change together.
    const std::string* texts[kColumns] = {&values.group,  &values.quantity, &values.value,
                                          &values.unit,   &values.second,   &values.secondUnit};
    for (int col = 1; col <= kColumns; ++col) {
        m_sheet.SetText(col, row, *texts[col - 1]);
        m_sheet.SetToolTip(col, row, values.tip);
    }
}

// Does not resize the sheet, so the result must have as many sets and bays as the system the grid
// was built for.
void CPowerSystemGrid::Fill(const CComtradeAssay& record, const CPowerMeasurement::SResult& result, const SCursors& cursors)
{
    SRow frequency("Frequency", result.frequency.source.empty() ? "" : "from " + result.frequency.source);
    if (result.frequency.hz) {
        frequency.value = Format("%.4f", *result.frequency.hz);
        frequency.unit = "Hz";
    }
    frequency.tip = Tip(result.frequency.hz ? "" : result.frequency.reason, result.frequency.method);
    PutRow(1, frequency);
    int row = 2;
    for (const CPowerMeasurement::SSet& set : result.sets)
        row = FillSet(row, record, set);
    for (const CPowerMeasurement::SBay& bay : result.bays)
        row = FillBay(row, bay, cursors);
}

// Writes exactly kSetRows rows, three sequences and two ratios, whether or not the set is valid,
// and returns the row after them.
int CPowerSystemGrid::FillSet(int row, const CComtradeAssay& record, const CPowerMeasurement::SSet& result)
{
    const CPhaseSet& set = *result.set;
    const std::string unit = set.IsVoltage() ? "V" : "A";
    const std::string tip = Tip(result.valid ? "" : result.reason,
                                std::string(CPhaseSet::QuantityName(set.m_eQuantity)) + " set, " +
                                    ChannelsText(record, set) + "; " + result.method);
    const std::complex<double> components[3] = {result.sequence.m_zero, result.sequence.m_positive,
                                                result.sequence.m_negative};
    for (int k = 0; k < 3; ++k) {
        SRow line(set.m_strName, kSequenceNames[k]);
        line.tip = tip;
        if (result.valid) {
            const SScaled magnitude = Scaled(std::abs(components[k]), unit);
            line.value = magnitude.number;
            line.unit = magnitude.unit;
            line.second = Format("%.2f", Degrees(components[k]));
            line.secondUnit = "°";
        }
        PutRow(row++, line);
    }
    // Printed with "%" and no scaling, so they are expected in percent already. Either can be
    // missing in a valid set, and its row then keeps "--".
    const std::optional<double> ratios[2] = {result.negativeRatio, result.zeroRatio};
    const char* const names[2] = {"Negative / positive", "Zero / positive"};
    for (int k = 0; k < 2; ++k) {
        SRow line(set.m_strName, names[k]);
        // An invalid set's tip names its reason already.
        line.tip = ratios[k] || !result.valid ? tip : Tip(result.reason, tip);
        if (ratios[k]) {
            line.value = Format("%.2f", *ratios[k]);
            line.unit = "%";
        }
        PutRow(row++, line);
    }
    return row;
}

// Writes kBayRows rows: three powers, the power factor, the loops, the fault type and two
// locations. An invalid bay keeps them all with "--", so the bays below do not shift. A row added
// here has to be counted in kBayRows as well.
int CPowerSystemGrid::FillBay(int row, const CPowerMeasurement::SBay& result, const SCursors& cursors)
{
    const CBay& bay = *result.bay;
    const std::string source = "voltage set " + bay.m_strVoltage + ", current set " + bay.m_strCurrent;
    // The method is named only for a valid bay; an invalid one shows its reason, then the sets it
    // was to use.
    const std::string tip = Tip(result.valid ? "" : result.reason, source + (result.valid ? "; " + result.method : ""));
    const struct {
        const char* name;
        double value;
        const char* unit;
    } powers[3] = {{"P", result.P, "W"}, {"Q", result.Q, "var"}, {"S", result.S, "VA"}};
    for (const auto& power : powers) {
        SRow line(bay.m_strName, power.name);
        line.tip = tip;
        if (result.valid) {
            const SScaled scaled = Scaled(power.value, power.unit);
            line.value = scaled.number;
            line.unit = scaled.unit;
        }
        PutRow(row++, line);
    }
    SRow pf(bay.m_strName, "Power factor");
    // A valid bay can still lack a power factor; the tip then opens with that cause instead of the
    // bay's reason.
    pf.tip = result.valid && !result.PF ? Tip("no power", tip) : tip;
    if (result.valid && result.PF)
        pf.value = Format("%.4f", *result.PF);
    PutRow(row++, pf);

    for (int loop = 0; loop < CPowerMeasurement::kLoops; ++loop) {
        const CPowerMeasurement::SLoop& l = result.loops[loop];
        SRow line(bay.m_strName, std::string("Loop ") + CPowerMeasurement::LoopName(loop));
        // A loop's own reason is shown only when the bay is valid; otherwise the tip already
        // starts with the bay's reason.
        line.tip = result.valid && !l.impedance ? Tip(l.reason, tip) : tip;
        if (l.impedance) {
            line.value = Format("%.4f", l.impedance->real());
            line.unit = "Ω";
            line.second = Format("%.4f", l.impedance->imag());
            line.secondUnit = "Ω";
        }
        PutRow(row++, line);
    }

    SRow type(bay.m_strName, "Fault type");
    type.tip = Tip(result.valid ? "" : result.reason, "phase currents and voltages of " + source +
                                                          " at cursor 1: unbalance, sag and the faulted phases");
    if (result.valid)
        type.value = result.faultType;
    PutRow(row++, type);

    const std::string loop = result.location ? " (" + result.location->loop + " loop)" : "";
    // Tells in the Takagi tip which pre-fault sample was used, such as "pre-fault sample 1200
    // (cursor 2)", or that cursor 2 offers none.
    const std::string prefault =
        cursors.prefault ? "pre-fault sample " + std::to_string(*cursors.prefault) + " (cursor 2)" : "cursor 2 not before cursor 1";
    // Both methods share the loop below. A null place means the bay has no location at all, while
    // a place without a fraction means that this one method gave no result.
    const struct {
        const char* name;
        const CPowerMeasurement::SPlace* place;
        std::string method;
    } places[2] = {
        {"Location, reactance", result.location ? &result.location->reactance : nullptr,
         "reactance method: the faulted loop's reactance over the line's"},
        {"Location, Takagi", result.location ? &result.location->takagi : nullptr,
         "Takagi method: superimposed current against the " + prefault},
    };
    for (const auto& place : places) {
        SRow line(bay.m_strName, place.name + loop);
        // The widest cause comes first: the invalid bay, then the missing location, then the
        // method's own reason. Testing for null before the last branch keeps it from being
        // dereferenced.
        const std::string reason = !result.valid        ? result.reason
                                   : place.place == nullptr ? result.locationReason
                                                            : place.place->reason;
        line.tip = Tip(place.place != nullptr && place.place->fraction ? "" : reason, place.method);
        if (place.place != nullptr && place.place->fraction) {
            line.value = Format("%.4f", *place.place->fraction);
            line.unit = "of line";
            // The distance is optional even when the fraction is known; the last two cells then
            // stay empty.
            if (place.place->km) {
                line.second = Format("%.3f", *place.place->km);
                line.secondUnit = "km";
            }
        }
        PutRow(row++, line);
    }
    return row;
}

std::string CPowerSystemGrid::CopyText() const
{
    return m_sheet.TabSeparatedText();
}
