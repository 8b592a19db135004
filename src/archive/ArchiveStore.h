#pragma once

#include "archive/ArchiveRow.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class CArchiveDatabase;

// The rows of an index: what is known of each file, and writing and dropping a record's rows.
class CArchiveStore {
public:
    // What tells whether a file changed since it was indexed.
    struct SStamp {
        std::int64_t size = 0;
        std::int64_t mtimeNs = 0;
        std::int64_t dataSize = -1;
        std::int64_t dataMtimeNs = 0;
        bool operator==(const SStamp&) const = default;
    };

    explicit CArchiveStore(CArchiveDatabase& db) : m_db(db) {}

    // Every indexed path (its bytes) with its stamp.
    std::unordered_map<std::string, SStamp> Stamps() const;
    // Replaces the file's rows by these.
    void Put(const SArchiveRow& row);
    void Remove(const std::string& pathBytes);
    void Begin();
    void Commit();
    void Rollback();

private:
    CArchiveDatabase& m_db;
};
