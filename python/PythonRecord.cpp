/*
 * Loads one record from a path and serves it as JSON, text and flat sample arrays. The constructor
 * does the fallible work: it checks the encoding, runs the load into the record it owns and fixes
 * the sample count, so an object that exists holds a loaded record. The fill methods write through
 * bare pointers and rely on that count, so the caller sizes its buffers from it. Measurement and
 * summary first build a power system from the caller's texts, and refuse bad ones before computing
 * anything.
 */
#include "PythonRecord.h"

#include "RecordLoadFailure.h"

#include "cli/JsonWriter.h"
#include "cli/MeasureCommand.h"
#include "cli/RecordReport.h"
#include "cli/SummaryCommand.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "record/ComtradeAssay.h"
#include "record/TextEncoding.h"
#include "view/SampleExport.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace {

// Shown in a message; the exception's repairs hold them all.
constexpr std::size_t kRepairsInMessage = 20;

// Turns n raw values into physical ones. With raw 100, a 0.5, b 1 and ratio 10, the primary value
// is (50 + 1) * 10 = 510; otherwise the ratio is ignored and the result is 51. The offset is added
// before the ratio is applied, so the ratio scales it too.
template <typename T>
void Scale(const T* raw, int n, double a, double b, double ratio, bool primary, double* out)
{
    // The export's arithmetic, so that every value is the same double it prints.
    if (primary)
        for (int i = 0; i < n; ++i)
            out[i] = (a * static_cast<double>(raw[i]) + b) * ratio;
    else
        for (int i = 0; i < n; ++i)
            out[i] = a * static_cast<double>(raw[i]) + b;
}

// Builds the one-line text of the exception from the failure's JSON. The place, the tolerant error
// and the repairs are optional, and each is added only when present, so a plain strict failure
// gives just the path, the code and its meaning.
std::string FailureMessage(const std::string& path, const nlohmann::ordered_json& failure, const CLoadError& strict)
{
    const int code = failure.value("code", 0);
    std::string message = path + ": load error " + std::to_string(code) + ": " + CLoadError::Meaning(code);
    if (const std::string place = strict.PlaceText(); !place.empty())
        message += " (" + place + ")";
    if (failure.contains("tolerantError")) {
        const auto& tolerant = failure["tolerantError"];
        message += "; the tolerant reading failed too: error " + std::to_string(tolerant.value("code", 0)) + ": " +
                   tolerant.value("meaning", std::string());
    }
    if (failure.contains("repairs") && !failure["repairs"].empty()) {
        const auto& repairs = failure["repairs"];
        message += "; repairs: ";
        for (std::size_t i = 0; i < repairs.size() && i < kRepairsInMessage; ++i)
            message += (i == 0 ? "" : "; ") + repairs[i].get<std::string>();
        // With 23 repairs the first 20 are listed and this adds "; ... 3 more"; with exactly 20 it
        // adds nothing.
        if (repairs.size() > kRepairsInMessage)
            message += "; ... " + std::to_string(repairs.size() - kRepairsInMessage) + " more";
    }
    return message;
}

}  // namespace

CPythonRecord::CPythonRecord(const std::string& path, const SOptions& options)
    : m_pRecord(std::make_unique<CComtradeAssay>()),
      m_load(options.tolerant, options.encoding.empty() ? std::string() : CTextEncoding::Canonical(options.encoding)),
      m_strPath(path), m_bPrimary(options.primary), m_bTolerant(options.tolerant)
{
    // Canonical gives an empty name for an unknown encoding, and an empty name is also how a
    // caller asks for the one the load finds. The check stands before Load so that a misspelt name
    // is refused and not taken for that request.
    if (!options.encoding.empty() && CTextEncoding::Canonical(options.encoding).empty())
        throw std::invalid_argument("unknown encoding '" + options.encoding + "'");
    const int code = m_load.Load(*m_pRecord, path);
    // Tested before the general failure, so that running out of memory is not reported as an
    // unreadable record.
    if (code == CComtradeAssay::kOutOfMemory)
        throw std::bad_alloc();
    if (code != 0)
        ThrowFailure(code);
    m_nSamples = CountSamples();
}

// Defined here because the header only forward-declares CComtradeAssay, and unique_ptr needs the
// complete type to delete it.
CPythonRecord::~CPythonRecord() = default;

void CPythonRecord::ThrowFailure(int code) const
{
    nlohmann::ordered_json failure = m_load.FailureJson();
    // Without the tolerant reading the load keeps no place; the record still knows where it stopped.
    const CLoadError strict = m_bTolerant ? m_load.StrictError() : CLoadError::Describe(*m_pRecord, code);
    // Guarantees that the details carry the strict error, whether or not the load's own JSON had
    // one.
    if (!failure.contains("strictError"))
        failure["strictError"] = CTolerantLoad::ErrorJson(strict);
    // The replace handler matters because the failure's texts may hold bytes that are not UTF-8:
    // the default handler would throw from dump and hide the load failure. The indent of -1 keeps
    // the JSON on one line.
    throw CRecordLoadFailure(FailureMessage(m_strPath, failure, strict), code,
                             CLoadError::Meaning(code), m_strPath,
                             failure.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// Takes the shortest length of the timeline and the channels. A timeline of 1000 with channels of
// 1000 and 998 values gives 998, so the fill methods never read past a channel's end. Without
// channels the timeline alone decides.
int CPythonRecord::CountSamples() const
{
    // As the export counts its rows: a channel may hold fewer values than the timeline after a short file.
    int count = m_pRecord->Timeline().GetCount();
    for (const CAnalogObj* ch : m_pRecord->AnalogChannels())
        count = std::min(count, ch->GetValueCount());
    for (const CDigitalObj* ch : m_pRecord->DigitalChannels())
        count = std::min(count, ch->GetValueCount());
    return std::max(count, 0);
}

std::string CPythonRecord::InfoText() const
{
    std::string text;
    CJsonWriter out(
        [&text](std::string_view piece) {
            text.append(piece);
            return true;
        },
        -1);
    out.BeginObject();
    CRecordReport::WriteInfo(*m_pRecord, out);
    // The load's own fields are gathered in a separate object and then written as members of the
    // same outer object, so they sit beside the record's info and not nested under it.
    nlohmann::ordered_json added = nlohmann::ordered_json::object();
    m_load.AddFields(added);
    out.Members(added);
    out.EndObject();
    out.Finish();
    return text;
}

std::string CPythonRecord::EncodingName() const
{
    return CTextEncoding::DisplayName(m_pRecord->TextEncoding());
}

// The buffer must hold the number of analog channels times m_nSamples doubles. Channel c starts at
// c * m_nSamples, in the order of AnalogChannels.
void CPythonRecord::FillAnalog(bool primary, double* out) const
{
    const int n = m_nSamples;
    for (const CAnalogObj* ch : m_pRecord->AnalogChannels()) {
        const CSampleArray<std::int16_t>& raw = ch->GetRawArray();
        // The storage type is picked once per channel, so the loop in Scale runs on a concrete
        // type with no test per value.
        if (raw.IsFloat())
            Scale(raw.FloatData(), n, ch->GetA(), ch->GetB(), ch->GetRatio(), primary, out);
        else if (raw.IsWide())
            Scale(raw.WideData(), n, ch->GetA(), ch->GetB(), ch->GetRatio(), primary, out);
        else
            Scale(raw.NarrowData(), n, ch->GetA(), ch->GetB(), ch->GetRatio(), primary, out);
        out += n;
    }
}

void CPythonRecord::FillStatus(std::uint8_t* out) const
{
    const int n = m_nSamples;
    for (const CDigitalObj* ch : m_pRecord->DigitalChannels()) {
        const CStateArray& states = ch->GetStateArray();
        // States are clamped before narrowing: 300 becomes 255, where a bare cast would wrap it to
        // 44, and -1 becomes 0.
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(std::clamp(states[i], 0, 255));
        out += n;
    }
}

void CPythonRecord::FillSampleNumbers(std::int64_t* out) const
{
    for (int i = 0; i < m_nSamples; ++i)
        out[i] = m_pRecord->Timeline().GetSample(i);
}

void CPythonRecord::FillTimes(double* out) const
{
    CSampleExport::MicrosColumn(*m_pRecord, m_nSamples, out);
    // The column arrives in microseconds, so 2500 becomes 0.0025 s; a NaN stays NaN through the
    // division.
    for (int i = 0; i < m_nSamples; ++i)
        out[i] /= 1e6;
}

nlohmann::ordered_json CPythonRecord::Analyse(int sample, bool primary)
{
    return CRecordReport::Analysis(*m_pRecord, sample, primary);
}

// An empty line text means no line data, and the system is then built without it. A text that is
// given but does not parse is an error, never silently dropped.
CPowerSystem CPythonRecord::PowerSystem(const std::optional<std::string>& setsText, const std::string& lineText) const
{
    std::optional<CLineData> line;
    if (!lineText.empty()) {
        line = CLineData::Parse(lineText);
        if (!line)
            throw std::invalid_argument("line takes R1,X1,R0,X0[,KM], not " + lineText);
    }
    std::string error;
    const std::optional<CPowerSystem> system = MeasureSystem(*m_pRecord, setsText, line, error);
    if (!system)
        throw std::invalid_argument("sets: " + error);
    return *system;
}

nlohmann::ordered_json CPythonRecord::Measure(int sample, bool primary, const std::optional<std::string>& setsText,
                                              const std::string& lineText, std::optional<int> prefault) const
{
    const CPowerSystem system = PowerSystem(setsText, lineText);
    const CPowerMeasurement measurement(*m_pRecord, system);
    CPowerMeasurement::SOptions options;
    options.primary = primary;
    options.prefaultSample = prefault;
    return MeasurementJson(measurement.Measure(sample, options), m_pRecord->AnalogChannels());
}

nlohmann::ordered_json CPythonRecord::Summary(const std::optional<std::string>& setsText, const std::string& lineText) const
{
    const CPowerSystem system = PowerSystem(setsText, lineText);
    return SummaryJson(CDisturbanceSummary(*m_pRecord, system).Summarise());
}
