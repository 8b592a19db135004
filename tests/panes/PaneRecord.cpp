/*
 * Builds the records that pane tests read, either by hand from channels with preset cursor values
 * or by writing a generated record to disk and loading it. A hand-made record starts with the
 * trigger group, takes its channels one at a time and ends with the digital group. The order
 * counts, because group numbers come from the number of groups present and a channel joins the
 * last group alone. Channels belong to their group, and callers keep plain references to them.
 */
#include "panes/PaneRecord.h"

#include "cli/RecordGenerator.h"
#include "diagram/ObjGroup.h"
#include "diagram/ObjectKind.h"
#include "model/DigitalObj.h"
#include "model/TriggerObj.h"
#include "record/ComtradeAssay.h"
#include "record/CursorAnalysis.h"
#include "support/TestFiles.h"

CPresetChannel::CPresetChannel(const std::string& name)
{
    SetName(name);
    for (int cursor = 1; cursor <= 2; ++cursor) {
        CValues& v = At(cursor);
        const std::string c = " " + std::to_string(cursor);
        v.m_arrHarmText = {name + " fund" + c, "", ""};
        v.m_strRms = name + " rms" + c;
        v.m_strInst = name + " inst" + c;
        v.m_strThd = name + " thd" + c;
    }
}

CCursorValue CPresetChannel::EvaluateCursor(int cursor) const
{
    // The count is mutable so that this const method can raise it. Cursor 1 uses slot 0 and any
    // other number slot 1, the same split as in At.
    ++m_nEvaluations[cursor == 1 ? 0 : 1];
    const CValues& v = At(cursor);
    CCursorValue value;
    for (const std::string& text : v.m_arrHarmText)
        value.m_arrHarmText.Add(text);
    value.m_strRmsText = v.m_strRms;
    value.m_strInstText = v.m_strInst;
    value.m_strThdText = v.m_strThd;
    value.m_dInst = v.m_dInst;
    for (const double x : v.m_arrMag)
        value.m_arrMag.Add(x);
    for (const double x : v.m_arrPhase)
        value.m_arrPhase.Add(x);
    for (const double x : v.m_arrPercent)
        value.m_arrPercent.Add(x);
    return value;
}

void EvaluateCursors(CComtradeAssay& record)
{
    for (const int cursor : {1, 2})
        CCursorAnalysis::Evaluate(record, cursor);
}

CPresetChannel& AddChannel(CComtradeAssay& record, int kind, const std::string& group, const std::string& name)
{
    COwnedList<CObjGroup>& groups = record.Groups();
    CObjGroup* last = groups.IsEmpty() ? nullptr : groups.GetTail();
    // The last group is the only one looked at, so adding to groups A, B and A again makes three
    // groups.
    if (last == nullptr || last->m_nKind != kind || last->m_strName != group)
        last = groups.AddTail(std::make_unique<CObjGroup>(kind, group, groups.GetCount() + 1));
    auto channel = std::make_unique<CPresetChannel>(name);
    channel->SetType(kind);
    channel->SetGroupName(group);
    // The red part steps by 10 per channel and wraps: the channel added at a count of 26 gets 260
    // % 256 = 4.
    channel->SetColor(RGB(10 * record.m_nAnalogCh % 256, 40, 200));
    ++record.m_nAnalogCh;
    // The group takes ownership, so the reference is good for as long as the group keeps the
    // channel. The cast down holds because the object was created just above.
    return static_cast<CPresetChannel&>(*last->AddObject(std::move(channel)));
}

void AddTriggerGroup(CComtradeAssay& record)
{
    auto group = std::make_unique<CObjGroup>(kKindTrigger, CTriggerObj::kName, 0);
    group->AddObject(std::make_unique<CTriggerObj>());
    // Inserting at the front keeps this group first even if channels were added before it.
    record.Groups().InsertAt(0, std::move(group));
}

void AddDigitalGroup(CComtradeAssay& record)
{
    auto group = std::make_unique<CObjGroup>(kKindDigital, "Digital Status", record.Groups().GetCount() + 1);
    for (const char* name : {"TRIP", "52A"}) {
        auto channel = std::make_unique<CDigitalObj>();
        channel->SetName(name);
        group->AddObject(std::move(channel));
    }
    record.Groups().AddTail(std::move(group));
    record.m_nDigitalCh += 2;
}

std::unique_ptr<CComtradeAssay> PresetRecord(int count, const std::string& station)
{
    auto record = std::make_unique<CComtradeAssay>();
    record->m_strStationName = station;
    record->m_dSampRate = 1920;
    record->m_nMaxHarmonic = 15;
    record->m_nTriggerSample = 100;
    AddTriggerGroup(*record);
    for (int k = 0; k < count; ++k) {
        // Channel k = 4 gives 4 / 3 + 1 = 2 and 4 % 3 = 1, hence "I2-B" in group "I2(Current)".
        const std::string group = "I" + std::to_string(k / 3 + 1);
        AddChannel(*record, kKindCurrent, group + "(Current)", group + "-" + "ABC"[k % 3]);
    }
    AddDigitalGroup(*record);
    return record;
}

std::unique_ptr<CComtradeAssay> LoadGenerated(const CGenerateSettings& settings, const CTempDir& dir)
{
    const CRecordGenerator generator(settings);
    // A record that cannot be written gives null too, so callers check the pointer before use.
    if (!generator.WriteFiles(dir.File("rec")))
        return nullptr;
    auto record = std::make_unique<CComtradeAssay>();
    if (record->Load(dir.File("rec.cfg")) != 0)
        return nullptr;
    return record;
}
