// Channel lines and signal grouping.
#include "record/ComtradeAssay.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "model/TriggerObj.h"
#include "platform/NumberText.h"
#include "platform/FieldText.h"
#include "platform/UnitText.h"

namespace {

// At most maxFields fields, each without trailing blanks, as views into line.
std::vector<std::string_view> SplitChannelLine(std::string_view line, size_t maxFields)
{
    // The views point into line, so they are valid only while the text behind line is; the
    // trimming below narrows the views and copies nothing.
    std::vector<std::string_view> fields = SplitFieldViews(line, maxFields);
    for (std::string_view& field : fields) {
        const size_t last = field.find_last_not_of(' ');
        // A field of blanks only gives npos and becomes empty. Otherwise the cut falls after the
        // last other character: "Ia  " has last = 1 and keeps 2 characters. Leading blanks and
        // tabs stay.
        field = field.substr(0, last == std::string_view::npos ? 0 : last + 1);
    }
    return fields;
}

bool HasAnyOf(const std::string& text, const char* letters)
{
    return text.find_first_of(letters) != std::string::npos;
}

}  // namespace

int CComtradeAssay::ParseAnalogLines()
{
    // ParseIdLine puts "1991" in place of a missing revision, so such a record takes the form
    // without factors.
    const bool factorsInLine = TextToInt(m_strRevYear) >= 1999;
    for (long long k = 0; k < m_nAnalogCh; ++k) {
        const std::optional<std::string_view> line = Line(3 + k);
        const std::string what = "analog channel " + std::to_string(k + 1);
        if (!line)
            return NoteFailure(4, 3 + k, what);
        // Fourteen fields are enough to reject the line.
        const std::vector<std::string_view> f = SplitChannelLine(*line, 14);
        // Numbers are taken from f and texts from t. Both split the same line number, but t may
        // come from the second set of lines that LoadConfig makes for a configuration with
        // non-ASCII bytes.
        const std::vector<std::string_view> t = SplitChannelLine(*TextLine(3 + k), 14);
        const std::string count = std::to_string(f.size()) + (f.size() > 13 ? " or more" : "") + " fields";
        // Only 10 or 13 fields pass. Before 1999 a line of 13 is accepted too, but its last three
        // fields are ignored and the fixed factors below are used.
        if (f.size() != 10 && f.size() != 13)
            return NoteFailure(4, 3 + k, what + ": " + count);
        // The transformer factors are read from the line itself from 1999 on.
        if (factorsInLine && f.size() != 13)
            return NoteFailure(4, 3 + k, what + ": " + count + ", revision " + m_strRevYear + " needs 13");
        auto channel = std::make_unique<CAnalogObj>();
        // The raw pointer stays good after the moves below, since only the ownership passes on, to
        // the group, and the object keeps its address.
        m_pCurAnalog = channel.get();
        channel->SetIndex(TextToInt64(f[0]));
        channel->SetName(DecodeText(3 + k, t[1], "name", what));
        channel->SetPhase(DecodeText(3 + k, t[2], "phase", what));
        channel->SetCircuit(DecodeText(3 + k, t[3], "circuit", what));
        channel->SetUnit(DecodeText(3 + k, t[4], "unit", what));
        channel->SetA(TextToDouble(f[5]));
        channel->SetB(TextToDouble(f[6]));
        channel->SetSkew(TextToInt64(f[7]));
        channel->SetMin(TextToInt(f[8]));
        channel->SetMax(TextToInt(f[9]));
        // Uses the window length that ParseSampleRate worked out, which is why the channel lines
        // are parsed after the rate.
        channel->InitWindow(m_nSamplesPerCycle);
        if (factorsInLine) {
            channel->SetPrimary(TextToDouble(f[10]));
            channel->SetSecondary(TextToDouble(f[11]));
            channel->SetPS(std::string(f[12]));
        } else {
            channel->SetPrimary(1.0);
            channel->SetSecondary(1.0);
            channel->SetPS("S");
        }
        // Comes after the factors are set in either branch and before PlaceAnalogChannel, which
        // copies the ratio into a new group.
        channel->CalcRatio();
        channel->SetTimeline(&m_timeline);
        PlaceAnalogChannel(std::move(channel));
    }
    return 0;
}

// Works out kind and group name from the channel's name and unit, then adds it to the last group
// if the names agree. "L1-Ua" in kV gives "L1(Voltage)", and a following "L1-Ub" in kV joins it.
// Only the last group is compared, so the same name returning after another group opens a new one.
void CComtradeAssay::PlaceAnalogChannel(std::unique_ptr<CAnalogObj> channel)
{
    const std::string name = channel->GetName();
    const std::string unit = CUnitText::Latin(channel->GetUnit());
    const size_t cut = name.find_first_of("-_");
    if (cut != std::string::npos) {
        std::string label = name.substr(0, cut);
        // The tests run in the order V, A, Hz and the first letter found decides, so a unit
        // holding both V and A counts as a voltage.
        if (HasAnyOf(unit, "Vv")) {
            channel->SetType(kKindVoltage);
            label += "(Voltage)";
        } else if (HasAnyOf(unit, "Aa")) {
            channel->SetType(kKindCurrent);
            label += "(Current)";
        } else if (HasAnyOf(unit, "HhZz")) {
            channel->SetType(kKindFrequency);
            label += "(Frequency)";
        }
        // A unit that matches none of the tests leaves the bare label as group name and the type
        // as it was constructed.
        channel->SetGroupName(label);
    } else if (HasAnyOf(unit, "Vv")) {
        channel->SetGroupName("Voltage");
        channel->SetType(kKindVoltage);
    } else if (HasAnyOf(unit, "Aa")) {
        channel->SetGroupName("Current");
        channel->SetType(kKindCurrent);
    } else if (HasAnyOf(unit, "HhZz")) {
        channel->SetGroupName("Frequency");
        channel->SetType(kKindFrequency);
    }

    // The empty test must come first, as there is no tail to compare with before the first group
    // exists.
    if (m_lstGroups.IsEmpty() || m_lstGroups.GetTail()->m_strName != channel->GetGroupName()) {
        auto group = std::make_unique<CObjGroup>(channel->GetType(), channel->GetGroupName(), m_lstGroups.GetCount() + 1);
        // The group takes its scaling and unit kind from its first channel; later ones do not
        // change them. These reads must precede the move into AddObject, which leaves channel
        // null.
        group->m_dA = channel->GetA();
        group->m_dB = channel->GetB();
        group->m_dRatio = channel->GetRatio();
        group->m_nUnitKind = channel->GetUnitKind();
        group->AddObject(std::move(channel));
        m_pCurGroup = m_lstGroups.AddTail(std::move(group));
    } else {
        m_lstGroups.GetTail()->AddObject(std::move(channel));
    }
}

int CComtradeAssay::ParseDigitalLines()
{
    const long long first = static_cast<long long>(m_nAnalogCh) + 3;
    if (!Line(first))
        return NoteFailure(17, first, "status channel 1");
    if (m_nDigitalCh == 0)
        return 0;
    auto group = std::make_unique<CObjGroup>(kKindDigital, CDigitalObj::kGroupName, m_lstGroups.GetCount() + 1);
    // The pointer is set before the group joins the list, so failures below leave the loop by
    // break: a return would destroy the group and leave this pointer dangling.
    m_pCurGroup = group.get();
    int code = 0;
    for (long long k = 0; k < m_nDigitalCh; ++k) {
        const std::optional<std::string_view> line = Line(first + k);
        const std::string status = "status channel " + std::to_string(k + 1);
        if (!line) {
            code = NoteFailure(17, first + k, status);
            break;
        }
        // Only the first five fields are read.
        const std::vector<std::string_view> f = SplitChannelLine(*line, 5);
        const std::vector<std::string_view> t = SplitChannelLine(*TextLine(first + k), 5);
        // Read in the five-field form (number, id, phase, circuit, normal state) in every revision.
        if (f.size() < 5) {
            code = NoteFailure(17, first + k, status + ": " + std::to_string(f.size()) + " fields, 5 needed");
            break;
        }
        auto channel = std::make_unique<CDigitalObj>();
        m_pCurDigital = channel.get();
        channel->SetIndex(TextToInt64(f[0]));
        channel->SetName(DecodeText(first + k, t[1], "name", status));
        const int length = static_cast<int>(f[1].size());
        // Keeps the longest name in undecoded bytes; lengths 4, 7 and 5 give 7. The first channel
        // sets the value whatever it held before.
        if (k == 0 || length > group->m_nLabelLen)
            group->m_nLabelLen = length;
        channel->SetPhase(DecodeText(first + k, t[2], "phase", status));
        channel->SetCircuit(DecodeText(first + k, t[3], "circuit", status));
        // Compared as text before any conversion, so "01" or an empty field is refused.
        if (f[4] != "0" && f[4] != "1") {
            code = NoteFailure(17, first + k, status + ": normal state '" + std::string(f[4]) + "' (field 5)");
            break;
        }
        channel->SetNormalState(TextToInt(f[4]));
        channel->SetTimeline(&m_timeline);
        group->AddObject(std::move(channel));
    }
    // The group joins the list even when a line failed: the caller deletes all groups then.
    m_lstGroups.AddTail(std::move(group));
    return code;
}

// Runs after the channel steps because they number their groups by the list's count plus one. The
// trigger group then goes to the head with number 0, and the channel groups keep 1 and up.
int CComtradeAssay::AddTriggerGroup()
{
    auto object = std::make_unique<CTriggerObj>();
    // Type and group name are read here, before the object is moved into the group.
    auto group = std::make_unique<CObjGroup>(object->GetType(), object->GetGroupName(), 0);
    m_pTriggerObj = group->AddObject(std::move(object));
    m_pCurGroup = m_lstGroups.AddHead(std::move(group));
    return 0;
}

// Runs last, when the groups are complete. Positions start again at 1 in each analog group, and
// all groups draw on the one m_random in turn.
int CComtradeAssay::ColourChannels()
{
    ForEachGroup(EGroupFilter::Analog, [this](CObjGroup& group) {
        int position = 1;
        for (CObj* object : group.m_lstObjects)
            object->SetColourIndex(position++, m_random);
    });
    return 0;
}
