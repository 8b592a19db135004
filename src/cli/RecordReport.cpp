/*
 * Turns a loaded record into JSON: its configuration with groups and channels, the answer for a
 * failed load, and the analysis of each analog channel at one sample position. WriteInfo passes
 * the writer one channel's object at a time. Both analysis methods go through
 * ForEachAnalysedChannel, which puts the sample on cursor 1 of a batch of channels, computes their
 * values together and hands each channel to a callback that builds its object. They change the
 * record as they go: the primary or secondary side and the cursor 1 sample stay as set here.
 */
#include "cli/RecordReport.h"

#include "cli/JsonWriter.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"
#include "record/CursorAnalysis.h"
#include "record/TextEncoding.h"

#include <algorithm>
#include <span>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

// Samples reported from each end of a channel. A channel with this many or fewer has all of them
// in both lists.
constexpr int kEdgeValues = 5;

// Calls get for 0 up to the smaller of count and kEdgeValues; a count of zero gives an empty list.
template <typename Get>
std::vector<int> FirstValues(int count, Get get)
{
    std::vector<int> out;
    for (int i = 0; i < count && i < kEdgeValues; ++i)
        out.push_back(get(i));
    return out;
}

// The values stay in ascending order. With a count of 7 the loop starts at 7 - 5 = 2 and takes
// samples 2 to 6, so 2 to 4 are in FirstValues as well. With a count of 3 the max holds the start
// at 0 instead of -2.
template <typename Get>
std::vector<int> LastValues(int count, Get get)
{
    std::vector<int> out;
    for (int i = std::max(0, count - kEdgeValues); i < count; ++i)
        out.push_back(get(i));
    return out;
}

// Each group with its objects' names, one name at a time: a group may hold a million of them.
void WriteGroups(const CComtradeAssay& record, CJsonWriter& out)
{
    out.Key("groups");
    out.BeginArray();
    for (const CObjGroup* group : record.Groups()) {
        out.BeginObject();
        out.Member("kind", group->m_nKind);
        out.Member("name", group->m_strName);
        out.Member("number", group->m_nNumber);
        out.Member("height", group->GetHeight());
        out.Key("objects");
        out.BeginArray();
        for (const CObj* object : group->m_lstObjects)
            out.Value(object->m_strName);
        out.EndArray();
        out.Member("rawMin", group->m_nRawMin);
        out.Member("rawMax", group->m_nRawMax);
        out.EndObject();
    }
    out.EndArray();
}

// An ordered_json keeps its members in the order they are first assigned, so the order of these
// lines is the order in the output.
Json Analog(const CAnalogObj& ch)
{
    Json json;
    json["index"] = ch.m_nIndex;
    json["name"] = ch.m_strName;
    json["phase"] = ch.GetPhase();
    json["circuit"] = ch.GetCircuit();
    json["unit"] = ch.GetUnit();
    json["unitKind"] = ch.GetUnitKind();
    json["a"] = ch.GetA();
    json["b"] = ch.GetB();
    json["skew"] = ch.GetSkew();
    json["min"] = ch.GetMin();
    json["max"] = ch.GetMax();
    json["primary"] = ch.GetPrimary();
    json["secondary"] = ch.GetSecondary();
    json["ps"] = ch.GetPS();
    json["ratio"] = ch.GetRatio();
    json["type"] = ch.m_nType;
    json["group"] = ch.GetGroupName();
    json["samples"] = ch.GetValueCount();
    json["rawMin"] = ch.GetRawMin();
    json["rawMax"] = ch.GetRawMax();
    json["maxRms"] = ch.GetMaxRms();
    json["firstRaw"] = FirstValues(ch.GetValueCount(), [&](int i) { return ch.GetRaw(i); });
    json["lastRaw"] = LastValues(ch.GetValueCount(), [&](int i) { return ch.GetRaw(i); });
    if (ch.IsFloat()) {
        // Float samples as read (null where missing), not the integers nearest them.
        const int n = ch.GetValueCount();
        // Started as arrays because a default Json is null: a channel without samples must still
        // give an empty list.
        Json first = Json::array();
        Json last = Json::array();
        for (int i = 0; i < n && i < kEdgeValues; ++i)
            first.push_back(ch.GetRawValue(i));
        for (int i = std::max(0, n - kEdgeValues); i < n; ++i)
            last.push_back(ch.GetRawValue(i));
        // Assigning to a key that exists replaces its value in place, so float channels keep the
        // same member order as integer ones.
        json["firstRaw"] = first;
        json["lastRaw"] = last;
        json["rawMin"] = ch.GetRawValueMin();
        json["rawMax"] = ch.GetRawValueMax();
    }
    return json;
}

Json Digital(const CDigitalObj& ch)
{
    Json json;
    json["index"] = ch.m_nIndex;
    json["name"] = ch.m_strName;
    json["phase"] = ch.GetPhase();
    json["circuit"] = ch.GetCircuit();
    json["normalState"] = ch.m_nNormalState;
    json["samples"] = ch.GetValueCount();
    json["firstState"] = FirstValues(ch.GetValueCount(), [&](int i) { return ch.GetState(i); });
    json["lastState"] = LastValues(ch.GetValueCount(), [&](int i) { return ch.GetState(i); });
    return json;
}

// The channel's display mode is borrowed: saved, switched for CalcAxisScale and put back, so
// asking for both scales in turn leaves the mode as it was. This is why the channel cannot be
// const.
Json Axis(CAnalogObj& ch, bool instantaneous)
{
    const bool was = ch.IsInstantaneous();
    ch.SetInstantaneous(instantaneous);
    double t[4];
    ch.CalcAxisScale(t);
    ch.SetInstantaneous(was);
    Json json;
    json["ticks"] = Json::array({t[0], t[1], t[2], t[3]});
    json["scaleValue"] = ch.m_dScaleValue;
    json["scaleUnit"] = ch.GetScaleUnit();
    return json;
}

// A channel's cursor-1 values, evaluated by the caller, with both axis scales.
Json ChannelAnalysis(CAnalogObj& ch)
{
    const CCursorValue& v = ch.GetCursorValue(1);
    Json json;
    json["name"] = ch.m_strName;
    json["inst"] = v.m_dInst;
    json["fundMag"] = v.m_dFundMag;
    json["fundPhase"] = v.m_dFundPhase;
    json["fundReal"] = v.m_dFundReal;
    json["fundImag"] = v.m_dFundImag;
    json["rms"] = v.m_dRmsWindow;
    json["thd"] = v.m_dThd;
    json["harmMag"] = v.m_arrMag.Items();
    json["harmPhase"] = v.m_arrPhase.Items();
    json["harmPercent"] = v.m_arrPercent.Items();
    json["instText"] = v.m_strInstText;
    json["rmsText"] = v.m_strRmsText;
    json["fundText"] = v.FundText();
    json["thdText"] = v.m_strThdText;
    json["axisInst"] = Axis(ch, true);
    json["axisRms"] = Axis(ch, false);
    return json;
}

// Channels analysed together over the cores, then written: few enough that their values take little
// room beside a record of many channels.
constexpr size_t kAnalysisBatch = 256;

// fn(channel) for every analog channel in list order, each with its cursor-1 value at sample position
// `sample` evaluated (over the cores for a long record) and kept until fn returns.
template <class Fn>
void ForEachAnalysedChannel(CComtradeAssay& record, int sample, bool forget, Fn&& fn)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    const bool parallel = CCursorAnalysis::IsLong(record);
    // With 600 channels the batches start at 0, 256 and 512, and the last one holds 600 - 512 =
    // 88.
    for (size_t first = 0; first < channels.size(); first += kAnalysisBatch) {
        const std::span<CAnalogObj* const> batch(channels.data() + first,
                                                 std::min(kAnalysisBatch, channels.size() - first));
        // Compute is told the cursor's number, not the sample, so the position must be on every
        // channel of the batch first.
        for (CAnalogObj* ch : batch)
            ch->m_nCursor1Sample = sample;
        std::vector<CCursorValue> values = CCursorAnalysis::Compute(batch, 1, parallel);
        for (size_t c = 0; c < batch.size(); ++c) {
            // Stored on the channel before fn runs, since ChannelAnalysis reads the values back
            // through GetCursorValue(1).
            batch[c]->SetCursorValue(1, std::move(values[c]));
            fn(*batch[c]);
            if (forget)
                batch[c]->ForgetCursorValues();
        }
    }
}

}  // namespace

// The code 0 marks a record that loaded; Failure uses the same key for its error code, so a reader
// can tell the two apart by this one member.
Json CRecordReport::InfoHead(const CComtradeAssay& r)
{
    Json json;
    json["code"] = 0;
    json["station"] = r.m_strStationName;
    json["recDevId"] = r.m_strRecDevId;
    json["revYear"] = r.m_strRevYear;
    json["encoding"] = CTextEncoding::DisplayName(r.TextEncoding());
    json["totalCh"] = r.m_nTotalCh;
    json["analogCh"] = r.m_nAnalogCh;
    json["digitalCh"] = r.m_nDigitalCh;
    json["lineFreq"] = r.m_nLineFreq;
    json["nRates"] = r.m_nRates;
    json["sampRate"] = r.m_dSampRate;
    json["endSamp"] = r.m_nEndSamp;
    json["samplesPerCycle"] = r.m_nSamplesPerCycle;
    json["maxHarmonic"] = r.m_nMaxHarmonic;
    json["triggerSample"] = r.m_nTriggerSample;
    json["first"] = r.m_tmFirst.ToText();
    json["trigger"] = r.m_tmTrigger.ToText();
    json["fileType"] = r.GetFileTypeText();
    json["timeMult"] = r.m_dTimeMult;
    return json;
}

// Adds members to an object the caller has already opened and must close itself.
void CRecordReport::WriteInfo(const CComtradeAssay& r, CJsonWriter& out)
{
    out.Members(InfoHead(r));
    WriteGroups(r, out);
    out.Key("analog");
    out.BeginArray();
    for (const CAnalogObj* ch : r.AnalogChannels())
        out.Value(Analog(*ch));
    out.EndArray();
    out.Key("digital");
    out.BeginArray();
    for (const CDigitalObj* ch : r.DigitalChannels())
        out.Value(Digital(*ch));
    out.EndArray();
}

// The code is given as a number for programs and again inside the Korean message for "file error".
Json CRecordReport::Failure(int code)
{
    Json json;
    json["code"] = code;
    json["message"] = Format("파일 오류:%d", code);
    return json;
}

// Holds the whole array in memory and leaves the cursor 1 values on the channels, as forget is
// false. The side is set before any channel is evaluated.
Json CRecordReport::Analysis(CComtradeAssay& record, int sample, bool primary)
{
    record.SetShowPrimaryAll(primary);
    Json channels = Json::array();
    ForEachAnalysedChannel(record, sample, false,
                           [&channels](CAnalogObj& ch) { channels.push_back(ChannelAnalysis(ch)); });
    return channels;
}

// Gives the same array as Analysis, but writes each channel's object as soon as it is built and
// then drops that channel's cursor values, so neither piles up over a record of many channels.
void CRecordReport::WriteAnalysis(CComtradeAssay& record, int sample, bool primary, CJsonWriter& out)
{
    record.SetShowPrimaryAll(primary);
    out.BeginArray();
    ForEachAnalysedChannel(record, sample, true, [&out](CAnalogObj& ch) { out.Value(ChannelAnalysis(ch)); });
    out.EndArray();
}

// Indents by two spaces and leaves non-ASCII text as UTF-8 instead of escaping it. Bytes that are
// not valid UTF-8, as a name from a record may hold, become the replacement character; the default
// handler would throw.
std::string CRecordReport::Text(const Json& json)
{
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
}
