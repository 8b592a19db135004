#pragma once

#include "record/RepairList.h"

#include <cstddef>
#include <string>
#include <vector>

// A single-file record (.cff) cut into its sections: configuration, information, header and data.
// Each section starts after a line such as "--- file type: CFG ---"; a binary data section
// ("--- file type: DAT BINARY: 12345 ---") is the given number of bytes after its line, and one the
// file marks as base64 is decoded. Deviations from that form are repairs.
class CCffFile {
public:
    // False when the text holds no configuration section.
    bool Split(const char* data, std::size_t length);

    const std::string& Cfg() const { return m_strCfg; }
    const std::string& Inf() const { return m_strInf; }
    const std::string& Hdr() const { return m_strHdr; }
    bool HasHdr() const { return m_bHasHdr; }
    const std::vector<char>& Dat() const { return m_dat; }
    bool HasDat() const { return m_bHasDat; }
    // The number, in the file, of the configuration section's first line.
    long long CfgFirstLine() const { return m_nCfgFirstLine; }
    // The data type the data section's line names ("ASCII", "BINARY", "BINARY32", "FLOAT32"), upper case.
    const std::string& DatType() const { return m_strDatType; }
    bool IsDatBase64() const { return m_bDatBase64; }
    // False when a base64 data section does not decode.
    bool IsDatReadable() const { return m_bDatReadable; }
    const CRepairList& Repairs() const { return m_repairs; }

private:
    struct Section {
        std::string kind;      // CFG, INF, HDR or DAT
        std::string dataType;  // DAT only
        long long byteCount = -1;
        bool base64 = false;
    };
    bool ParseSectionLine(const std::string& line, long long number, Section& section);
    void TakeSection(const Section& section, const char* begin, const char* end, long long firstLine);
    void DecodeBase64Lines(const char* begin, const char* end, long long firstLine);

    std::string m_strCfg;
    std::string m_strInf;
    std::string m_strHdr;
    std::vector<char> m_dat;
    bool m_bHasCfg = false;
    bool m_bHasHdr = false;
    bool m_bHasDat = false;
    bool m_bDatBase64 = false;
    bool m_bDatReadable = true;
    long long m_nCfgFirstLine = 1;
    std::string m_strDatType;
    CRepairList m_repairs;
};
