#pragma once

#include <string>
#include <vector>

class CComtradeAssay;
class CRepairList;

// The tolerant reading of a record: configurations the strict steps refuse, and single-file records
// (.cff). The configuration is rewritten into the strict form and read by the record's own steps;
// every repair made on the way goes to the list.
class CTolerantReading {
public:
    explicit CTolerantReading(CComtradeAssay& record) : m_record(record) {}

    // 0, a file-error code of the strict steps or readers, kCannotOpen or kOutOfMemory; the record's
    // groups are deleted after anything but success.
    int Load(const std::string& path, CRepairList& repairs);
    static bool IsCffPath(const std::string& path);

private:
    // Decodes a .cff's data section from memory, as text or as binary records.
    int ReadCffData(const std::vector<char>& dat, bool text, CRepairList& repairs);
    // A repair entry when the data held fewer records than the configuration's last sample number.
    void NoteShortData(CRepairList& repairs) const;

    CComtradeAssay& m_record;
};
