#pragma once

#include "record/LoadError.h"
#include "record/RepairList.h"

#include <nlohmann/json.hpp>

#include <string>

class CComtradeAssay;

// A command's load with or without --tolerant: the strict reading first and, when asked and the strict
// reading fails on the file's contents, the tolerant one. It keeps why the strict reading failed and
// every repair the tolerant one made, for the command to report.
class CTolerantLoad {
public:
    enum class EReading { Strict, Tolerant, None };
    // Exit statuses of `check`, and their order from best to worst for several records.
    static constexpr int kCheckStrict = 0;
    static constexpr int kCheckRepaired = 3;
    static constexpr int kCheckUnreadable = 1;
    static constexpr int kCheckCannotOpen = 2;
    static int CheckRank(int status);

    // encoding: the iconv name the record's texts are read in, "" for the one the load finds.
    explicit CTolerantLoad(bool tolerant, std::string encoding = {}) : m_bTolerant(tolerant), m_strEncoding(std::move(encoding)) {}

    // 0 when the record was read either way, else the strict reading's code.
    int Load(CComtradeAssay& record, const std::string& path);
    // As Load, and on failure reports it as every command does: a line on standard error for a file that
    // cannot be read (status 2) or does not fit in memory (status 1), else the failure's JSON on standard
    // output (status 1). -1 when the record was read.
    int LoadOrReport(CComtradeAssay& record, const std::string& path);

    int StrictCode() const { return m_nStrictCode; }
    // Which reading read the record, the repairs it made and, after a failed strict reading, where it stopped.
    EReading Reading() const { return m_eReading; }
    const CRepairList& Repairs() const { return m_repairs; }
    const CLoadError& StrictError() const { return m_strictError; }
    // check's status for this record.
    int CheckStatus() const;

    // The texts that held bytes their encoding does not decode are listed in "repairs" for a strict reading too.
    // With --tolerant: "reading", "repairs", and "strictError" and "tolerantError" where a reading
    // failed; nothing without it, so that the output stays as it was.
    void AddFields(nlohmann::ordered_json& json) const;
    // {"code", "message"} of the strict failure, then AddFields.
    nlohmann::ordered_json FailureJson() const;
    // {"code", "meaning", "file", "line", "text", "field"} (the place only where one is known).
    static nlohmann::ordered_json ErrorJson(const CLoadError& error);

private:
    bool m_bTolerant = false;
    std::string m_strEncoding;
    EReading m_eReading = EReading::None;
    int m_nStrictCode = 0;
    int m_nTolerantCode = 0;
    bool m_bTriedTolerant = false;
    CLoadError m_strictError;
    CRepairList m_repairs;
};
