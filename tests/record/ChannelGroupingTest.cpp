/*
 * Writes small configurations as text, loads them with LoadConfigText and checks how
 * CComtradeAssay arranges the channels in groups: the trigger window first, then the analog groups
 * in channel order, then one digital group if there are digital channels. Further tests use such a
 * loaded record to check field parsing, colours, lookup by name, display switches, cursors and
 * selection. Cursors and selection depend on positions, so those tests assign layout rectangles by
 * hand before calling the record. Several results differ with m_nGroupMode, which switches from
 * single channels to whole groups.
 */
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "record/ComtradeAssay.h"
#include "support/ConfigText.h"

#include <gtest/gtest.h>

namespace {

// Holds the two fields that decide the grouping; ConfigWith fills the rest of the channel line
// with fixed values.
struct Channel {
    const char* name;
    const char* unit;
};

// A revision 1991 configuration with the given analog channels and digital names.
std::string ConfigWith(const std::vector<Channel>& analog, const std::vector<std::string>& digital = {})
{
    // The second line carries the total and both counts: three analog and two digital channels
    // give "5,3A,2D".
    std::vector<std::string> lines = {"S,D",
                                      std::to_string(analog.size() + digital.size()) + "," +
                                          std::to_string(analog.size()) + "A," + std::to_string(digital.size()) + "D"};
    int n = 1;
    for (const Channel& c : analog)
        lines.push_back(std::to_string(n++) + "," + c.name + ",A,,"  + c.unit + ",1,0,0,-100,100");
    // Digital channels are numbered from 1 again and do not continue the analog numbers.
    n = 1;
    for (const std::string& d : digital)
        lines.push_back(std::to_string(n++) + "," + d + ",,,0");
    // The closing lines are the 50 Hz line frequency, one sampling rate, 1000 samples per second
    // up to sample 10, two time stamps and the data type.
    for (const char* tail : {"50", "1", "1000,10", "01/01/2000,00:00:00", "01/01/2000,00:00:00", "ASCII"})
        lines.push_back(tail);
    return JoinLines(lines);
}

std::vector<std::string> GroupNames(const CComtradeAssay& r)
{
    std::vector<std::string> names;
    for (const CObjGroup* g : r.Groups())
        names.push_back(g->m_strName);
    return names;
}

}  // namespace

TEST(ChannelGrouping, GroupsByNamePrefixAndUnit)
{
    struct Case {
        std::vector<Channel> channels;
        std::vector<std::string> groups;  // after the trigger window group
    };
    const Case cases[] = {
        {{{"IA-1", "A"}, {"IB-1", "A"}}, {"IA(Current)", "IB(Current)"}},
        {{{"I-A", "A"}, {"I-B", "A"}, {"I-C", "A"}}, {"I(Current)"}},
        {{{"I-A", "A"}, {"V-A", "V"}, {"I-B", "A"}}, {"I(Current)", "V(Voltage)", "I(Current)"}},
        {{{"VA_BUS", "kV"}}, {"VA(Voltage)"}},
        {{{"_X", "V"}}, {"(Voltage)"}},
        {{{"F-1", "Hz"}, {"R-1", "Ohm"}}, {"F(Frequency)", "R(Frequency)"}},
        {{{"P-1", "pu"}}, {"P"}},
        {{{"VAB", "kV"}, {"IA", "A"}, {"FREQ", "Hz"}}, {"Voltage", "Current", "Frequency"}},
        {{{"Q1", "VAr"}}, {"Voltage"}},
        {{{"X1", "pu"}, {"X2", "%"}}, {""}},
    };
    for (const Case& c : cases) {
        CComtradeAssay record;
        ASSERT_EQ(LoadConfigText(record, ConfigWith(c.channels)), 0);
        std::vector<std::string> expected = {"Trigger Window"};
        expected.insert(expected.end(), c.groups.begin(), c.groups.end());
        EXPECT_EQ(GroupNames(record), expected) << c.channels[0].name;
    }
}

TEST(ChannelGrouping, GroupsTakeKindScaleAndNumberFromTheirFirstChannel)
{
    CComtradeAssay record;
    ASSERT_EQ(LoadConfigText(record, ConfigWith({{"VA-1", "kV"}, {"VB-1", "V"}, {"IA-1", "A"}}, {"TRIP", "LONGNAME"})), 0);
    // VA-1 and VB-1 have different prefixes and do not share a group, so trigger window, VA, VB,
    // IA and digital status make five.
    ASSERT_EQ(record.Groups().GetCount(), 5);
    const CObjGroup* trigger = record.Groups().GetAt(0);
    EXPECT_EQ(trigger->m_nKind, kKindTrigger);
    EXPECT_EQ(trigger->m_nNumber, 0);
    EXPECT_EQ(trigger->GetHeight(), 200);
    EXPECT_EQ(trigger->m_lstObjects.GetHead(), record.m_pTriggerObj);
    EXPECT_EQ(record.m_pTriggerObj->GetType(), kKindTrigger);
    EXPECT_EQ(record.m_pTriggerObj->GetName(), "Trigger Window");

    const CObjGroup* volts = record.Groups().GetAt(1);
    EXPECT_EQ(volts->m_strName, "VA(Voltage)");
    EXPECT_EQ(volts->m_nKind, kKindVoltage);
    EXPECT_EQ(volts->m_nNumber, 1);
    EXPECT_EQ(volts->m_nUnitKind, 3);
    EXPECT_EQ(volts->GetHeight(), 400);

    const CObjGroup* digital = record.Groups().GetAt(4);
    EXPECT_EQ(digital->m_strName, "Digital Status");
    EXPECT_EQ(digital->m_nKind, kKindDigital);
    EXPECT_EQ(digital->m_nNumber, 4);
    EXPECT_EQ(digital->GetHeight(), 80);
    // 8 is the length of "LONGNAME", the longer of the two digital names.
    EXPECT_EQ(digital->m_nLabelLen, 8);

    const std::vector<CAnalogObj*> analog = record.AnalogChannels();
    ASSERT_EQ(analog.size(), 3u);
    // The ten-field lines from ConfigWith end before the transformer factors, so primary,
    // secondary and the P/S mark take their defaults, and the ratio is 1.
    EXPECT_DOUBLE_EQ(analog[0]->GetPrimary(), 1.0);
    EXPECT_DOUBLE_EQ(analog[0]->GetSecondary(), 1.0);
    EXPECT_EQ(analog[0]->GetPS(), "S");
    EXPECT_DOUBLE_EQ(analog[0]->GetRatio(), 1.0);
    // One cycle of samples: 1000 per second at 50 Hz makes 20.
    EXPECT_EQ(analog[0]->GetWindow().GetSize(), 20);
}

TEST(ChannelGrouping, NoDigitalChannelsMeansNoDigitalGroup)
{
    CComtradeAssay record;
    ASSERT_EQ(LoadConfigText(record, ConfigWith({{"IA-1", "A"}})), 0);
    EXPECT_EQ(GroupNames(record), (std::vector<std::string>{"Trigger Window", "IA(Current)"}));
}

TEST(ChannelGrouping, ThirteenFieldLinesReadFactorsFrom1999On)
{
    std::vector<std::string> lines = SampleConfigLines();
    lines[0] = "S,D,2013";
    lines.pop_back();
    CComtradeAssay record;
    ASSERT_EQ(LoadConfigText(record, JoinLines(lines)), 0);
    const CAnalogObj* va = record.AnalogChannels()[2];
    EXPECT_DOUBLE_EQ(va->GetPrimary(), 110.0);
    EXPECT_DOUBLE_EQ(va->GetSecondary(), 0.1);
    EXPECT_EQ(va->GetPS(), "P");
    // The ratio is primary divided by secondary, 110 / 0.1 = 1100.
    EXPECT_DOUBLE_EQ(va->GetRatio(), 1100.0);
    EXPECT_DOUBLE_EQ(va->GetB(), 0.5);

    // Before 1999 the factors of a 13-field line are ignored.
    lines[0] = "S,D,1991";
    ASSERT_EQ(LoadConfigText(record, JoinLines(lines)), 0);
    // The channel is fetched again because va was taken from the first load of this record.
    EXPECT_DOUBLE_EQ(record.AnalogChannels()[2]->GetRatio(), 1.0);
}

TEST(ChannelGrouping, FieldsKeepLeadingBlanks)
{
    std::vector<std::string> lines = SampleConfigLines();
    // Blanks are placed around and inside the fields to show how each is treated. Name, phase and
    // P/S mark lose the trailing blank and keep the leading one, while the unit loses every blank,
    // so " k A " becomes "kA".
    lines[2] = "1, IA-1 , A ,Line1, k A ,0.01,0,0.5,-32767,32767,1000,1, P ";
    CComtradeAssay record;
    ASSERT_EQ(LoadConfigText(record, JoinLines(lines)), 0);
    const CAnalogObj* ia = record.AnalogChannels()[0];
    EXPECT_EQ(ia->GetName(), " IA-1");
    EXPECT_EQ(ia->GetPhase(), " A");
    EXPECT_EQ(ia->GetUnit(), "kA");
    EXPECT_EQ(ia->GetUnitKind(), 13);
    // The field holds 0.5, which is read as a whole number and so becomes 0.
    EXPECT_EQ(ia->GetSkew(), 0);
    EXPECT_EQ(ia->GetPS(), " P");
    // The leading blank of the name passes into the prefix, so this group is named differently
    // from "IA(Current)".
    EXPECT_EQ(ia->GetGroupName(), " IA(Current)");
}

TEST(ChannelGrouping, ColoursFollowThePositionInTheGroup)
{
    CComtradeAssay record;
    ASSERT_EQ(LoadConfigText(record, ConfigWith({{"I-A", "A"}, {"I-B", "A"}, {"I-C", "A"}, {"I-N", "A"}}, {"T"})), 0);
    const std::vector<CAnalogObj*> ch = record.AnalogChannels();
    // Names the one component above 127, or '?' if there is none or more than one. Exact shades
    // may change without failing the test as long as the dominant colour stays.
    auto dominant = [](COLORREF c) {
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        return r > 127 && g <= 127 && b <= 127 ? 'r' : g > 127 && r <= 127 && b <= 127 ? 'g' : b > 127 && r <= 127 && g <= 127 ? 'b' : '?';
    };
    EXPECT_EQ(dominant(ch[0]->GetColor()), 'r');
    EXPECT_EQ(dominant(ch[1]->GetColor()), 'g');
    EXPECT_EQ(dominant(ch[2]->GetColor()), 'b');
    // The colours repeat after three, so the fourth channel is red again whatever its name says.
    EXPECT_EQ(dominant(ch[3]->GetColor()), 'r');
    EXPECT_EQ(record.DigitalChannels()[0]->GetColor(), RGB(0, 0, 0));
    EXPECT_EQ(record.DigitalChannels()[0]->GetDigitalColor(), RGB(255, 128, 0));
}

TEST(ChannelGrouping, FindObjectBySelectionMode)
{
    CComtradeAssay record;
    ASSERT_EQ(LoadConfigText(record, ConfigWith({{"I-A", "A"}, {"I-A", "A"}, {"V-A", "V"}}, {"TRIP"})), 0);
    const std::vector<CAnalogObj*> ch = record.AnalogChannels();
    // Two channels share this name, and the first one is returned.
    EXPECT_EQ(record.FindObject("I-A"), ch[0]);
    EXPECT_EQ(record.FindObject("i-a"), nullptr);
    EXPECT_EQ(record.FindObject("I(Current)"), nullptr);
    // In group mode analog channels are found through their group's name and no longer by their
    // own, while digital channels are still found one by one.
    record.m_nGroupMode = 1;
    EXPECT_EQ(record.FindObject("I(Current)"), record.Groups().GetAt(1));
    EXPECT_EQ(record.FindObject("I-A"), nullptr);
    EXPECT_EQ(record.FindObject("TRIP"), record.DigitalChannels()[0]);
}

TEST(ChannelGrouping, DisplaySwitchesReachTheRightGroups)
{
    CComtradeAssay record;
    ASSERT_EQ(LoadConfigText(record, ConfigWith({{"I-A", "A"}}, {"TRIP"})), 0);
    CObjGroup* trigger = record.Groups().GetAt(0);
    CObjGroup* current = record.Groups().GetAt(1);
    CObjGroup* digital = record.Groups().GetAt(2);

    record.SetInstantaneousAll(false);
    EXPECT_FALSE(current->IsInstantaneous());
    EXPECT_FALSE(current->m_lstObjects.GetHead()->IsInstantaneous());
    // The switch must pass over the trigger window and the digital group and reach analog groups
    // together with their channels.
    EXPECT_TRUE(trigger->IsInstantaneous());
    EXPECT_TRUE(digital->IsInstantaneous());
    EXPECT_TRUE(digital->m_lstObjects.GetHead()->IsInstantaneous());

    record.SetShowPrimaryAll(true);
    EXPECT_FALSE(trigger->IsShowPrimary());
    EXPECT_TRUE(current->IsShowPrimary());
    EXPECT_TRUE(current->m_lstObjects.GetHead()->IsShowPrimary());
    // The digital group takes this flag but does not hand it on to its channels, unlike the analog
    // group.
    EXPECT_TRUE(digital->IsShowPrimary());
    EXPECT_FALSE(digital->m_lstObjects.GetHead()->IsShowPrimary());

    CComtradeAssay empty;
    empty.SetShowPrimaryAll(true);  // no groups: nothing happens
    empty.ResetCursors();
}

TEST(ChannelGrouping, ResetCursorsUsesTheTriggerWindowPlot)
{
    CComtradeAssay record;
    ASSERT_EQ(LoadConfigText(record, ConfigWith({{"I-A", "A"}}, {"TRIP"})), 0);
    for (CObjGroup* g : record.Groups()) {
        // Groups and objects, the trigger window included, get the same horizontal range of 500 to
        // 2000, from which the cursor positions below follow.
        g->SetLayoutRect({500, 0, 2000, -400}, true);
        for (CObj* o : g->m_lstObjects)
            o->SetLayoutRect({500, 0, 2000, -300}, true);
    }
    record.ResetCursors();
    for (int i = 1; i < record.Groups().GetCount(); ++i) {
        const CObjGroup* g = record.Groups().GetAt(i);
        // The cursors go to one third and two thirds of the plot: 500 + 1500 / 3 = 1000 and 500 +
        // 2 * 1500 / 3 = 1500.
        EXPECT_EQ(g->GetCursor1X(), 1000);
        EXPECT_EQ(g->GetCursor2X(), 1500);
        for (const CObj* o : g->m_lstObjects) {
            EXPECT_EQ(o->GetCursor1X(), 1000);
            EXPECT_EQ(o->GetCursor2X(), 1500);
        }
    }
    // The trigger window supplies the plot range, but its own cursor is not moved, which is why
    // the loop above starts at group 1.
    EXPECT_EQ(record.m_pTriggerObj->GetCursor1X(), 0);
}

TEST(ChannelGrouping, PressSelectsTheRowUnderItAndDeselectsTheOthers)
{
    CComtradeAssay record;
    ASSERT_EQ(LoadConfigText(record, ConfigWith({{"I-A", "A"}, {"V-A", "V"}})), 0);
    const std::vector<CAnalogObj*> ch = record.AnalogChannels();
    // The rows lie one below the other with y decreasing downwards: 0 to -300 for the first
    // channel and -300 to -600 for the second.
    ch[0]->SetLayoutRect({500, 0, 2000, -300}, true);
    ch[1]->SetLayoutRect({500, -300, 2000, -600}, true);
    record.SelectAt(1, 800, -100, 0, 0);
    EXPECT_TRUE(ch[0]->IsSelected());
    EXPECT_EQ(ch[0]->GetBackColor(), RGB(192, 224, 224));
    EXPECT_FALSE(ch[1]->IsSelected());
    // The scroll offset is added to the point: (700 + 100, -150 - 300) gives (800, -450), inside
    // the second row. Without the offset the press would hit the first row again.
    record.SelectAt(1, 700, -150, 100, -300);  // scrolled: the point lands in the second row
    EXPECT_FALSE(ch[0]->IsSelected());
    EXPECT_EQ(ch[0]->GetBackColor(), RGB(235, 235, 215));
    EXPECT_TRUE(ch[1]->IsSelected());

    record.m_nGroupMode = 1;
    record.Groups().GetAt(1)->SetLayoutRect({500, 0, 2000, -400}, true);
    // This point also lies in the row of the first channel. In channel mode the press would select
    // that one and deselect the second; in group mode it reaches the group instead.
    record.SelectAt(1, 800, -100, 0, 0);
    EXPECT_TRUE(record.Groups().GetAt(1)->IsSelected());
    EXPECT_TRUE(ch[1]->IsSelected());  // the channels keep their state in group mode
}
