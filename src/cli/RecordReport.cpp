#include "cli/RecordReport.h"

#include "cli/JsonWriter.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"

namespace {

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
