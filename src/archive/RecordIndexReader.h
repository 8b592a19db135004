#pragma once

#include "archive/ArchiveRow.h"

#include <string>

class CComtradeAssay;

// Reads one record file into the row the index keeps: the configuration's fields, the reading (the
// strict one, else the tolerant one, as `check` reads), the file name's fields and the disturbance
// summary's fault type, times and largest current. A file that cannot be read gives a row with its
// code; nothing throws.
class CRecordIndexReader {
public:
    // pathBytes: the path as the file system holds it; the row's size and times are the caller's.
    static SArchiveRow Read(const std::string& pathBytes);

private:
    static int Load(CComtradeAssay& record, const std::string& path, SArchiveRow& row);
    static void AddRecordFields(const CComtradeAssay& record, SArchiveRow& row);
    static void AddChannels(const CComtradeAssay& record, SArchiveRow& row);
    static void AddSummary(const CComtradeAssay& record, SArchiveRow& row);
};
