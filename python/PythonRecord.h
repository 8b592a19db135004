#pragma once

#include "cli/TolerantLoad.h"
#include "power/PowerSystem.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CComtradeAssay;

// A loaded record as the Python module offers it, without Python: its load (strict, then tolerant when
// asked), its texts and its samples copied into caller-given buffers. Loading touches no Python object, so
// the module runs it with the interpreter's lock released.
class CPythonRecord {
public:
    struct SOptions {
        bool tolerant = false;
        std::string encoding;  // "" for the one the load finds, else a name iconv knows (or Latin-1)
        bool primary = false;
    };
    // Throws CRecordLoadFailure for a record that cannot be read, std::bad_alloc when it does not fit in
    // memory, std::invalid_argument for an unknown encoding.
    CPythonRecord(const std::string& path, const SOptions& options);
    ~CPythonRecord();
    CPythonRecord(const CPythonRecord&) = delete;
    CPythonRecord& operator=(const CPythonRecord&) = delete;

    const CComtradeAssay& Record() const { return *m_pRecord; }
    const std::string& Path() const { return m_strPath; }
    bool Primary() const { return m_bPrimary; }
    bool Tolerant() const { return m_bTolerant; }
    // The records every channel holds a value for.
    int SampleCount() const { return m_nSamples; }

    // What `ondalis-cli info` prints for the record (with --tolerant when it was asked), compact.
    std::string InfoText() const;
    std::vector<std::string> RepairTexts() const { return m_load.Repairs().Texts(); }
    std::string EncodingName() const;

    // channels x SampleCount(), row by row: a x raw + b, times the channel's ratio on the primary side.
    void FillAnalog(bool primary, double* out) const;
    void FillStatus(std::uint8_t* out) const;
    void FillSampleNumbers(std::int64_t* out) const;
    // Seconds from the first record, by the rule of the CSV export; NaN where the record gives no time.
    void FillTimes(double* out) const;

    // What `analyse --sample S` and `measure --sample S` print. Measure throws std::invalid_argument when the
    // sets text or the line data do not read.
    nlohmann::ordered_json Analyse(int sample, bool primary);
    nlohmann::ordered_json Measure(int sample, bool primary, const std::optional<std::string>& setsText,
                                   const std::string& lineText, std::optional<int> prefault) const;
    // What `summary` prints, on the same sets and line data as Measure takes.
    nlohmann::ordered_json Summary(const std::optional<std::string>& setsText, const std::string& lineText) const;

private:
    [[noreturn]] void ThrowFailure(int code) const;
    // The sets and bays that measure and summary use; invalid_argument for a bad sets text or line.
    CPowerSystem PowerSystem(const std::optional<std::string>& setsText, const std::string& lineText) const;
    int CountSamples() const;

    std::unique_ptr<CComtradeAssay> m_pRecord;
    CTolerantLoad m_load;
    std::string m_strPath;
    bool m_bPrimary = false;
    bool m_bTolerant = false;
    int m_nSamples = 0;
};
