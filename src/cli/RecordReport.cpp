#include "cli/RecordReport.h"

#include "cli/JsonWriter.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kEdgeValues = 5;

template <typename Get>
std::vector<int> FirstValues(int count, Get get)
{
    std::vector<int> out;
    for (int i = 0; i < count && i < kEdgeValues; ++i)
        out.push_back(get(i));
    return out;
}

template <typename Get>
std::vector<int> LastValues(int count, Get get)
{
    std::vector<int> out;
    for (int i = std::max(0, count - kEdgeValues); i < count; ++i)
        out.push_back(get(i));
    return out;
}

void WriteGroups(CJsonWriter& json, const CComtradeAssay& record)
{
    json.Key("groups");
    json.BeginArray();
    for (const CObjGroup* group : record.Groups()) {
        json.BeginObject();
        json.Key("kind");
        json.Int(group->m_nKind);
        json.Key("name");
        json.String(group->m_strName);
        json.Key("number");
        json.Int(group->m_nNumber);
        json.Key("height");
        json.Int(group->GetHeight());
        json.Key("objects");
        json.BeginArray();
        for (const CObj* object : group->m_lstObjects)
            json.String(object->m_strName);
        json.EndArray();
        json.Key("rawMin");
        json.Int(group->m_nRawMin);
        json.Key("rawMax");
        json.Int(group->m_nRawMax);
        json.EndObject();
    }
    json.EndArray();
}

void WriteAnalog(CJsonWriter& json, const CAnalogObj& ch)
{
    json.BeginObject();
    json.Key("index");
    json.Int(ch.m_nIndex);
    json.Key("name");
    json.String(ch.m_strName);
    json.Key("phase");
    json.String(ch.m_strPhase);
    json.Key("circuit");
    json.String(ch.m_strCircuit);
    json.Key("unit");
    json.String(ch.m_strUnit);
    json.Key("unitKind");
    json.Int(ch.m_nUnitKind);
    json.Key("a");
    json.Double(ch.m_dA);
    json.Key("b");
    json.Double(ch.m_dB);
    json.Key("skew");
    json.Int(ch.m_nSkew);
    json.Key("min");
    json.Int(ch.m_nMin);
    json.Key("max");
    json.Int(ch.m_nMax);
    json.Key("primary");
    json.Double(ch.m_dPrimary);
    json.Key("secondary");
    json.Double(ch.m_dSecondary);
    json.Key("ps");
    json.String(ch.m_strPS);
    json.Key("ratio");
    json.Double(ch.m_dRatio);
    json.Key("type");
    json.Int(ch.m_nType);
    json.Key("group");
    json.String(ch.m_strGroupName);
    json.Key("samples");
    json.Int(ch.GetValueCount());
    json.Key("rawMin");
    json.Int(ch.m_nRawMin);
    json.Key("rawMax");
    json.Int(ch.m_nRawMax);
    json.Key("maxRms");
    json.Double(ch.m_dMaxRms);
    json.Key("firstRaw");
    json.IntArray(FirstValues(ch.GetValueCount(), [&](int i) { return ch.GetRaw(i); }));
    json.Key("lastRaw");
    json.IntArray(LastValues(ch.GetValueCount(), [&](int i) { return ch.GetRaw(i); }));
    json.EndObject();
}

void WriteDigital(CJsonWriter& json, const CDigitalObj& ch)
{
    json.BeginObject();
    json.Key("index");
    json.Int(ch.m_nIndex);
    json.Key("name");
    json.String(ch.m_strName);
    json.Key("phase");
    json.String(ch.m_strPhase);
    json.Key("circuit");
    json.String(ch.m_strCircuit);
    json.Key("normalState");
    json.Int(ch.m_nNormalState);
    json.Key("samples");
    json.Int(ch.GetValueCount());
    json.Key("firstState");
    json.IntArray(FirstValues(ch.GetValueCount(), [&](int i) { return ch.GetState(i); }));
    json.Key("lastState");
    json.IntArray(LastValues(ch.GetValueCount(), [&](int i) { return ch.GetState(i); }));
    json.EndObject();
}

}  // namespace

void CRecordReport::WriteInfo(CJsonWriter& json, const CComtradeAssay& r)
{
    json.BeginObject();
    json.Key("code");
    json.Int(0);
    json.Key("station");
    json.String(r.m_strStationName);
    json.Key("recDevId");
    json.String(r.m_strRecDevId);
    json.Key("revYear");
    json.String(r.m_strRevYear);
    json.Key("totalCh");
    json.Int(r.m_nTotalCh);
    json.Key("analogCh");
    json.Int(r.m_nAnalogCh);
    json.Key("digitalCh");
    json.Int(r.m_nDigitalCh);
    json.Key("lineFreq");
    json.Int(r.m_nLineFreq);
    json.Key("nRates");
    json.Int(r.m_nRates);
    json.Key("sampRate");
    json.Double(r.m_dSampRate);
    json.Key("endSamp");
    json.Int(r.m_nEndSamp);
    json.Key("samplesPerCycle");
    json.Int(r.m_nSamplesPerCycle);
    json.Key("maxHarmonic");
    json.Int(r.m_nMaxHarmonic);
    json.Key("triggerSample");
    json.Int(r.m_nTriggerSample);
    json.Key("first");
    json.String(r.m_tmFirst.ToText());
    json.Key("trigger");
    json.String(r.m_tmTrigger.ToText());
    json.Key("fileType");
    json.String(r.GetFileTypeText());
    json.Key("timeMult");
    json.Double(r.m_dTimeMult);
    WriteGroups(json, r);
    json.Key("analog");
    json.BeginArray();
    for (const CAnalogObj* ch : r.AnalogChannels())
        WriteAnalog(json, *ch);
    json.EndArray();
    json.Key("digital");
    json.BeginArray();
    for (const CDigitalObj* ch : r.DigitalChannels())
        WriteDigital(json, *ch);
    json.EndArray();
    json.EndObject();
}

void CRecordReport::WriteFailure(CJsonWriter& json, int code)
{
    json.BeginObject();
    json.Key("code");
    json.Int(code);
    json.Key("message");
    json.String(Format("파일 오류:%d", code));
    json.EndObject();
}

namespace {

void WriteAxis(CJsonWriter& json, CAnalogObj& ch, bool instantaneous)
{
    const bool was = ch.IsInstantaneous();
    ch.SetInstantaneous(instantaneous);
    double t[4];
    ch.CalcAxisScale(t);
    ch.SetInstantaneous(was);
    json.BeginObject();
    json.Key("ticks");
    json.DoubleArray({t[0], t[1], t[2], t[3]});
    json.Key("scaleValue");
    json.Double(ch.m_dScaleValue);
    json.Key("scaleUnit");
    json.String(ch.m_strScaleUnit);
    json.EndObject();
}

}  // namespace

void CRecordReport::WriteAnalysis(CJsonWriter& json, CComtradeAssay& record, int sample, bool primary)
{
    record.SetShowPrimaryAll(primary);
    json.BeginArray();
    for (CAnalogObj* ch : record.AnalogChannels()) {
        ch->m_nCursor1Sample = sample;
        ch->UpdateCursorValues(1);
        ch->UpdateHarmonicPercent(1);
        json.BeginObject();
        json.Key("name");
        json.String(ch->m_strName);
        json.Key("inst");
        json.Double(ch->m_dInst);
        json.Key("fundMag");
        json.Double(ch->m_dFundMag);
        json.Key("fundPhase");
        json.Double(ch->m_dFundPhase);
        json.Key("fundReal");
        json.Double(ch->m_dFundReal);
        json.Key("fundImag");
        json.Double(ch->m_dFundImag);
        json.Key("rms");
        json.Double(ch->m_dRms);
        json.Key("thd");
        json.Double(ch->m_dThd);
        json.Key("harmMag");
        json.DoubleArray(ch->m_arrHarmMag.Items());
        json.Key("harmPhase");
        json.DoubleArray(ch->m_arrHarmPhase.Items());
        json.Key("harmPercent");
        json.DoubleArray(ch->m_arrHarmPercent.Items());
        json.Key("instText");
        json.String(ch->m_strInstText);
        json.Key("rmsText");
        json.String(ch->m_strRmsText);
        json.Key("fundText");
        json.String(ch->m_arrHarmText.IsEmpty() ? std::string() : ch->m_arrHarmText[0]);
        json.Key("thdText");
        json.String(ch->m_strThdText);
        json.Key("axisInst");
        WriteAxis(json, *ch, true);
        json.Key("axisRms");
        WriteAxis(json, *ch, false);
        json.EndObject();
    }
    json.EndArray();
}
