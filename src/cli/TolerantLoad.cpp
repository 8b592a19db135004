/*
 * Loads a record strictly and, if allowed, tolerantly, and turns the result into exit statuses and
 * JSON. Load does the reading and stores codes, repairs and the reading that succeeded. The
 * reporting methods work from that stored state, so they are meaningful only after a Load.
 * LoadOrReport joins the two for commands that stop at a failure.
 */
#include "cli/TolerantLoad.h"

#include "cli/CommandLine.h"
#include "cli/RecordReport.h"
#include "record/ComtradeAssay.h"
#include "record/TolerantReading.h"

#include <cstdio>

using Json = nlohmann::ordered_json;

namespace {

const char* ReadingName(CTolerantLoad::EReading reading)
{
    switch (reading) {
    case CTolerantLoad::EReading::Strict: return "strict";
    case CTolerantLoad::EReading::Tolerant: return "tolerant";
    case CTolerantLoad::EReading::None: break;
    }
    return "none";
}

}  // namespace

// The exit statuses are not in order of severity: a repaired record exits with 3 but ranks 1,
// while an unreadable one exits with 1 and ranks 2. Compare ranks, not statuses, to find the worst
// of several records.
int CTolerantLoad::CheckRank(int status)
{
    switch (status) {
    case kCheckStrict: return 0;
    case kCheckRepaired: return 1;
    case kCheckUnreadable: return 2;
    default: return 3;  // a file that cannot be read, or bad usage
    }
}

int CTolerantLoad::Load(CComtradeAssay& record, const std::string& path)
{
    // Cleared so that a second Load on the same object does not report the first one's repairs or
    // tolerant failure.
    m_repairs.Clear();
    m_bTriedTolerant = false;
    m_nTolerantCode = 0;
    record.SetEncodingChoice(m_strEncoding);
    m_nStrictCode = record.Load(path);
    // Only the tolerant reading's report shows where the strict one stopped.
    m_strictError = m_bTolerant ? CLoadError::Describe(record, m_nStrictCode) : CLoadError();
    // Values written with fractions read as integers in the strict reading; the tolerant one reads them exactly.
    if (m_nStrictCode == 0 && !(m_bTolerant && record.HasFractionalValues())) {
        m_eReading = EReading::Strict;
        m_repairs.Append(record.TextRepairs());
        return 0;
    }
    // Set before the early returns, so each failure below leaves the reading as None.
    m_eReading = EReading::None;
    // Only a file the strict steps refuse is worth another reading; one that cannot be opened or does
    // not fit in memory would fail the same way again.
    if (!m_bTolerant || m_nStrictCode < 0)
        return m_nStrictCode;
    m_bTriedTolerant = true;
    m_nTolerantCode = CTolerantReading(record).Load(path, m_repairs);
    // The strict code is the one reported, unless it is 0. That happens when only fractional
    // values led to the second reading; returning 0 then would pass a failed load off as a
    // success.
    if (m_nTolerantCode != 0)
        return m_nStrictCode != 0 ? m_nStrictCode : m_nTolerantCode;
    m_eReading = EReading::Tolerant;
    return 0;
}

// Success is -1 because 0 and above are exit statuses; callers test `status >= 0` to stop.
int CTolerantLoad::LoadOrReport(CComtradeAssay& record, const std::string& path)
{
    const int code = Load(record, path);
    if (code == 0) {
        if (m_eReading == EReading::Tolerant)
            std::fprintf(stderr, "ondalis-cli: %s read only with repairs: %zu (ondalis-cli check lists them)\n", path.c_str(),
                         m_repairs.Count());
        return -1;
    }
    if (code == CComtradeAssay::kOutOfMemory)
        return CCommandLine::OutOfMemory(path);
    if (code == CComtradeAssay::kCannotOpen) {
        std::fprintf(stderr, "ondalis-cli: cannot read %s\n", path.c_str());
        return CCommandLine::kExitUsage;
    }
    std::printf("%s\n", CRecordReport::Text(FailureJson()).c_str());
    return CCommandLine::kExitFailedLoad;
}

int CTolerantLoad::CheckStatus() const
{
    // Tested first because the reading is None for such a file too, and the switch would call it
    // unreadable.
    if (m_nStrictCode == CComtradeAssay::kCannotOpen)
        return kCheckCannotOpen;
    switch (m_eReading) {
    case EReading::Strict: return kCheckStrict;
    case EReading::Tolerant: return kCheckRepaired;
    case EReading::None: break;
    }
    return kCheckUnreadable;
}

void CTolerantLoad::AddFields(Json& json) const
{
    if (!m_bTolerant)
        return;
    json["reading"] = ReadingName(m_eReading);
    json["repairs"] = m_repairs.Texts();
    // A tolerant reading made only for fractional values has a strict code of 0 and therefore no
    // "strictError".
    if (m_nStrictCode != 0)
        json["strictError"] = ErrorJson(m_strictError);
    if (m_bTriedTolerant && m_nTolerantCode != 0) {
        CLoadError tolerant;
        tolerant.m_nCode = m_nTolerantCode;
        json["tolerantError"] = ErrorJson(tolerant);
    }
}

Json CTolerantLoad::FailureJson() const
{
    Json json = CRecordReport::Failure(m_nStrictCode);
    AddFields(json);
    return json;
}

// The place is added in steps: no place ends after "meaning", and a line number of 0 leaves out
// "line" and "text" but keeps "field".
Json CTolerantLoad::ErrorJson(const CLoadError& error)
{
    Json json;
    json["code"] = error.m_nCode;
    json["meaning"] = CLoadError::Meaning(error.m_nCode);
    if (!error.HasPlace())
        return json;
    json["file"] = error.m_eFile == CLoadError::EFile::Config ? "configuration" : "data";
    if (error.m_nLine > 0) {
        json["line"] = error.m_nLine;
        // Null marks a line that was not found, as distinct from an empty one.
        json["text"] = error.m_bLineFound ? Json(error.m_strLineText) : Json(nullptr);
    }
    json["field"] = error.m_strField;
    return json;
}
