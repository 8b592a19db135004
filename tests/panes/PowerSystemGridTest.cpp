// The Power System grid on records of the two-source model: its numbers are read back from the cells
// and held against the model's own answers in the JSON the generator writes beside the record.
#include "panes/PowerSystemGrid.h"
#include "cli/ModelRecord.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "panes/GridContent.h"
#include "power/PhaseSetFinder.h"
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Json = nlohmann::json;

namespace {

// A model record written and loaded, its answers read from the JSON beside it, the sets found in it.
struct CModelGrid {
    // The members' order is their order of construction: the sheet must exist before the grid that
    // is built on it, and the directory outlives the record loaded from it.
    CTempDir dir;
    Json answers;
    CComtradeAssay record;
    CPowerSystem system;
    CGridContent sheet;
    CPowerSystemGrid grid{sheet};

    // With lineData false the system keeps its sets and bays but gets no line, the state in which
    // a place cannot be worked out.
    explicit CModelGrid(const CFaultModelSettings& model, bool lineData = true)
    {
        CGenerateSettings settings;
        settings.m_dRate = 4000.0;
        settings.m_nLineFreq = 50;
        // An empty answer means the settings are accepted. Checking first makes an impossible case
        // show up as such, ahead of the wrong numbers it would lead to.
        EXPECT_TRUE(CModelRecord::CheckSettings(settings, model).empty());
        EXPECT_TRUE(CModelRecord(settings, model).WriteFiles(dir.File("m")));
        std::ifstream in(dir.File("m.json"));
        answers = Json::parse(in, nullptr, false);
        EXPECT_EQ(record.Load(dir.File("m.cfg")), 0);
        system = CPhaseSetFinder::Find(record);
        if (lineData) {
            const Json& l = answers["model"]["line"];
            system.FillLine(CLineData(l[0], l[1], l[2], l[3], l[4]));
        }
    }
    // This moves the cursors on the record alone; the cells follow at the next BuildGrid or
    // Refresh.
    void SetCursors(int cursor1, int cursor2)
    {
        record.ForEachObject(EGroupFilter::Analog, [&](CObjGroup&, CObj& object) {
            object.SetCursorSample(1, cursor1);
            object.SetCursorSample(2, cursor2);
        });
    }
    int Sample(const char* state) const { return answers[state]["sample"].get<int>(); }
    // Cursor 1 on the fault, cursor 2 on the load before it, primary values.
    void BuildAtFault(bool primary = true)
    {
        // The side and the cursors are set before BuildGrid, because the cells are filled from the
        // record as it stands at that call.
        record.SetShowPrimaryAll(primary);
        SetCursors(Sample("fault"), Sample("prefault"));
        grid.BuildGrid(record, system);
    }

    // The row whose first two cells are these; 0 when none.
    int Row(const std::string& group, const std::string& quantity) const
    {
        // The quantity is matched as a beginning, so "Location, Takagi" finds a cell that goes on
        // to name its loop, and an empty quantity accepts the group's first row. The search goes
        // from the top and the first match wins, which matters for a short name such as "P".
        for (int row = 1; row <= sheet.GetMaxRows(); ++row)
            if (sheet.GetText(1, row) == group && sheet.GetText(2, row).rfind(quantity, 0) == 0)
                return row;
        ADD_FAILURE() << "no row " << group << " / " << quantity;
        return 0;
    }
    // The value (col 3) or second value (col 5) in the plain unit: its prefix k or M taken off.
    double Number(int row, int col) const
    {
        const std::string text = sheet.GetText(col, row);
        // The unit stands in the column right of its value: 4 for column 3, 6 for column 5.
        const std::string unit = sheet.GetText(col + 1, row);
        double value = 0.0;
        std::istringstream in(text);
        // A cell holding "--" does not parse. The tooltip, which carries the reason, goes into the
        // failure, and NAN makes the caller's comparison fail as well.
        if (!(in >> value)) {
            ADD_FAILURE() << "row " << row << " col " << col << " holds " << text << " (" << sheet.GetToolTip(col, row) << ")";
            return NAN;
        }
        const char prefix = unit.empty() ? ' ' : unit[0];
        // The k of "km" belongs to the unit and is left alone: 2.5 with "kA" becomes 2500, while
        // 40 with "km" stays 40.
        return value * (prefix == 'k' && unit != "km" ? 1e3 : prefix == 'M' ? 1e6 : 1.0);
    }
    std::string SetName(const char* quantity) const
    {
        // The comparison with a std::string is by content. The first set of the quantity is taken,
        // and an empty name means there is none, which the first test asserts against.
        for (const CPhaseSet& set : system.m_arrSets)
            if (CPhaseSet::QuantityName(set.m_eQuantity) == std::string(quantity))
                return set.m_strName;
        return {};
    }
    std::string BayName() const { return system.m_arrBays.empty() ? std::string() : system.m_arrBays[0].m_strName; }
};

// The sign of the error is dropped. want must not be zero, so callers leave out quantities that
// the model gives as nearly nothing.
double Relative(double got, double want)
{
    return std::fabs(got - want) / std::fabs(want);
}

// The default of 0 ohms makes a bolted fault, for which the loop impedance is proportional to the
// place on the line.
CFaultModelSettings Fault(const std::string& type, double place, double ohms = 0.0)
{
    CFaultModelSettings model;
    model.m_strFault = type;
    model.m_dPlace = place;
    model.m_dResistance = ohms;
    return model;
}

}  // namespace

TEST(PowerSystemGrid, ShowsTheModelsSequencesPowerLoopsTypeAndPlaceAtAFault)
{
    // The loop named with each type is the one expected to measure it: a double earth fault CAG is
    // read from the phase loop CA, and the three-phase fault from AB.
    const struct {
        const char* type;
        double place;
        const char* loop;
    } cases[] = {{"AG", 0.4, "AG"}, {"BC", 0.7, "BC"}, {"CAG", 0.25, "CA"}, {"ABC", 0.55, "AB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CModelGrid model(Fault(c.type, c.place));
        model.BuildAtFault();
        const Json& fault = model.answers["fault"];
        ASSERT_FALSE(model.SetName("voltage").empty());
        ASSERT_FALSE(model.BayName().empty());

        EXPECT_NEAR(model.Number(model.Row("Frequency", ""), 3), fault["frequency"].get<double>(), 0.005);
        for (const char* quantity : {"voltage", "current"}) {
            const std::string set = model.SetName(quantity);
            const char* components[3][2] = {{"Zero sequence", "zero"}, {"Positive sequence", "positive"}, {"Negative sequence", "negative"}};
            for (const auto& component : components) {
                const Json& want = fault[quantity][component[1]];
                // The row is looked up before the test for a tiny component, so it must be there
                // even when its value is not compared.
                const int row = model.Row(set, component[0]);
                // A bolted BC fault has no zero sequence, and a relative error against almost zero
                // would say nothing. Components under a millionth of the positive sequence are
                // therefore passed over.
                if (want[0].get<double>() < 1e-6 * fault[quantity]["positive"][0].get<double>())
                    continue;
                EXPECT_LT(Relative(model.Number(row, 3), want[0].get<double>()), 0.002) << quantity << " " << component[1];
                // Angles to 0.2 degrees, across the 0/360 seam.
                const double turn = std::remainder(model.Number(row, 5) - want[1].get<double>(), 360.0);
                // For example, 359.95 against 0.05 differs by 359.9, which the remainder turns
                // into -0.1.
                EXPECT_LT(std::fabs(turn), 0.2) << quantity << " " << component[1];
            }
        }
        const std::string bay = model.BayName();
        EXPECT_LT(Relative(model.Number(model.Row(bay, "P"), 3), fault["P"].get<double>()), 0.002);
        EXPECT_LT(Relative(model.Number(model.Row(bay, "Q"), 3), fault["Q"].get<double>()), 0.002);
        const int loopRow = model.Row(bay, std::string("Loop ") + c.loop);
        const std::complex<double> want(fault["loops"][c.loop][0].get<double>(), fault["loops"][c.loop][1].get<double>());
        const std::complex<double> got(model.Number(loopRow, 3), model.Number(loopRow, 5));
        // The error is that of the complex difference, so a small resistance is judged against the
        // whole impedance and not against itself.
        EXPECT_LT(std::abs(got - want) / std::abs(want), 0.005);
        EXPECT_EQ(model.sheet.GetText(3, model.Row(bay, "Fault type")), c.type);
        for (const char* method : {"Location, reactance", "Location, Takagi"}) {
            const int row = model.Row(bay, method);
            EXPECT_NEAR(model.Number(row, 3), c.place, 0.005) << method;
            // The second number is the distance in km; place times 100 fits the 100 km line of
            // these settings, so 0.4 reads 40.
            EXPECT_NEAR(model.Number(row, 5), c.place * 100.0, 0.5) << method;
            // The quantity cell must also name the loop that the place was worked out from.
            EXPECT_NE(model.sheet.GetText(2, row).find(std::string("(") + c.loop + " loop)"), std::string::npos);
        }
    }
}

TEST(PowerSystemGrid, TakagiLocatesAResistiveEarthFaultWithCursor2BeforeIt)
{
    CFaultModelSettings settings = Fault("BG", 0.6, 20.0);
    // Takagi's method takes the current in the fault to be in phase with the change in current at
    // the measuring end. That holds in a homogeneous system, so with fault resistance the setting
    // is needed for a close result.
    settings.m_bHomogeneous = true;
    CModelGrid model(settings);
    model.BuildAtFault();
    const int row = model.Row(model.BayName(), "Location, Takagi");
    EXPECT_NEAR(model.Number(row, 3), 0.6, 0.01);
    // The tooltip names the sample used as the load, which shows that cursor 2 really entered the
    // calculation.
    EXPECT_NE(model.sheet.GetToolTip(3, row).find("pre-fault sample " + std::to_string(model.Sample("prefault"))),
              std::string::npos);
}

TEST(PowerSystemGrid, SwitchingToSecondaryDividesByTheRatiosAndRefreshesOnlyOnChange)
{
    CModelGrid model(Fault("AG", 0.4));
    model.BuildAtFault();
    const Json& fault = model.answers["fault"];
    const Json& ratios = model.answers["model"]["ratios"];
    // The row numbers are looked up once and used again after the switch, which works because a
    // refresh leaves the rows where they are.
    const int voltageRow = model.Row(model.SetName("voltage"), "Positive sequence");
    const int currentRow = model.Row(model.SetName("current"), "Positive sequence");
    const double primaryVolts = fault["voltage"]["positive"][0].get<double>();
    const double primaryAmps = fault["current"]["positive"][0].get<double>();
    EXPECT_LT(Relative(model.Number(voltageRow, 3), primaryVolts), 0.002);

    // Nothing moved: no measurement, no write.
    model.sheet.ClearWrites();
    // False means that neither the cursors nor the side changed since the last fill; the empty
    // list of writes confirms that no cell was touched.
    EXPECT_FALSE(model.grid.Refresh(model.record));
    EXPECT_TRUE(model.sheet.GetWrites().empty());

    model.record.SetShowPrimaryAll(false);
    EXPECT_TRUE(model.grid.Refresh(model.record));
    // Changing sides rewrites cells but must not lay the sheet out again.
    EXPECT_EQ(model.sheet.GetLayoutCalls(), 0);
    EXPECT_LT(Relative(model.Number(voltageRow, 3), primaryVolts / ratios["voltage"].get<double>()), 0.002);
    EXPECT_LT(Relative(model.Number(currentRow, 3), primaryAmps / ratios["current"].get<double>()), 0.002);
    // The secondary voltage is small enough to be shown without a prefix, so the unit cell has to
    // change along with the number.
    EXPECT_EQ(model.sheet.GetText(4, voltageRow), "V");
    // The loop on the secondary side: the primary ohms times the CT over the VT ratio.
    const int loopRow = model.Row(model.BayName(), "Loop AG");
    // Voltage is divided by the VT ratio and current by the CT ratio, so their quotient is
    // multiplied by CT / VT: with ratios of 200 and 1000, 10 ohms would become 2.
    const double scale = ratios["current"].get<double>() / ratios["voltage"].get<double>();
    EXPECT_LT(Relative(model.Number(loopRow, 5), fault["loops"]["AG"][1].get<double>() * scale), 0.005);
    // The place does not depend on the side.
    EXPECT_NEAR(model.Number(model.Row(model.BayName(), "Location, reactance"), 3), 0.4, 0.005);
}

TEST(PowerSystemGrid, CursorMovesChangeWhatIsMeasuredAndGiveReasonsForWhatIsMissing)
{
    CModelGrid model(Fault("AG", 0.4));
    model.BuildAtFault();
    const std::string bay = model.BayName();
    // These rows are kept through three cursor positions; a refresh changes what they hold and not
    // their place.
    const int type = model.Row(bay, "Fault type");
    const int takagi = model.Row(bay, "Location, Takagi");
    ASSERT_EQ(model.sheet.GetText(3, type), "AG");

    // Cursor 2 after cursor 1 is no pre-fault sample: the reactance place stays, Takagi's goes.
    model.SetCursors(model.Sample("fault"), model.Sample("fault") + 40);
    // Cursor 2 is 40 samples later, half of the 80-sample cycle, and so lies in the fault as well.
    EXPECT_TRUE(model.grid.Refresh(model.record));
    EXPECT_EQ(model.sheet.GetText(3, takagi), "--");
    EXPECT_NE(model.sheet.GetToolTip(3, takagi).find("no pre-fault sample"), std::string::npos);
    // The reactance method works from cursor 1 alone, so moving cursor 2 leaves its place
    // unchanged.
    EXPECT_NEAR(model.Number(model.Row(bay, "Location, reactance"), 3), 0.4, 0.005);

    // Cursor 1 on the load before the fault: no fault, no place, the model's load flow.
    model.SetCursors(model.Sample("prefault"), 1);
    EXPECT_TRUE(model.grid.Refresh(model.record));
    // "none" is a result, unlike "--", which marks a value that could not be worked out.
    EXPECT_EQ(model.sheet.GetText(3, type), "none");
    EXPECT_EQ(model.sheet.GetText(3, takagi), "--");
    EXPECT_NE(model.sheet.GetToolTip(3, takagi).find("no fault at this sample"), std::string::npos);
    EXPECT_LT(Relative(model.Number(model.Row(bay, "P"), 3), model.answers["prefault"]["P"].get<double>()), 0.002);

    // Cursor 1 within the first cycle: no window, every value "--" with why.
    model.SetCursors(2, 1);
    EXPECT_TRUE(model.grid.Refresh(model.record));
    // At sample 2 there are far fewer samples behind the cursor than the 80 that a cycle takes.
    const int positive = model.Row(model.SetName("voltage"), "Positive sequence");
    EXPECT_EQ(model.sheet.GetText(3, positive), "--");
    EXPECT_NE(model.sheet.GetToolTip(3, positive).find("outside the record"), std::string::npos);
    EXPECT_EQ(model.sheet.GetText(3, model.Row(bay, "P")), "--");
}

TEST(PowerSystemGrid, ABayWithoutLineDataHasLoopsButNoPlace)
{
    CModelGrid model(Fault("AB", 0.3), false);
    model.BuildAtFault();
    const std::string bay = model.BayName();
    // The row is there without line data too, and carries the reason in its tooltip in place of a
    // value.
    const int reactance = model.Row(bay, "Location, reactance");
    EXPECT_EQ(model.sheet.GetText(3, reactance), "--");
    EXPECT_NE(model.sheet.GetToolTip(3, reactance).find("no line data"), std::string::npos);
    // A phase loop needs no k0.
    const int loop = model.Row(bay, "Loop AB");
    const Json& want = model.answers["fault"]["loops"]["AB"];
    // Column 5 holds the loop's reactance, the second number of the model's pair.
    EXPECT_LT(Relative(model.Number(loop, 5), want[1].get<double>()), 0.005);
}

TEST(PowerSystemGrid, CopyTextIsTheHeadingRowThenOneLineOfSixFieldsPerRow)
{
    CModelGrid model(Fault("AG", 0.4));
    model.BuildAtFault();
    std::istringstream text(model.grid.CopyText());
    std::vector<std::string> lines;
    // getline takes a closing newline as the end of the last line, so it adds no empty line to the
    // count below.
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    ASSERT_EQ(static_cast<int>(lines.size()), 1 + CPowerSystemGrid::RowCount(model.system));
    EXPECT_EQ(lines[0], "Set / Bay\tQuantity\tValue\tUnit\tAngle / X / km\tUnit");
    // Five tabs make six fields; an empty cell must keep its tab, or the columns after it would
    // shift.
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 5) << line;
    // The P line: the bay, the name, a bare number and its unit.
    const std::string prefix = model.BayName() + "\tP\t";
    // The tab at the end of the prefix makes the name match as a whole, so "Positive sequence" or
    // another name starting with P is not taken for it.
    const auto p = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    ASSERT_NE(p, lines.end());
    std::istringstream fields(p->substr(prefix.size()));
    double megawatts = 0.0;
    std::string unit;
    // Extraction stops at the tab, so the number and its unit come out as two fields.
    fields >> megawatts >> unit;
    EXPECT_EQ(unit, "MW");
    EXPECT_LT(Relative(megawatts * 1e6, model.answers["fault"]["P"].get<double>()), 0.002);
}
