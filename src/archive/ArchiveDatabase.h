#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;

// The index file: an SQLite database holding the tables `records` and `channels`, marked as an index
// by its application id. Opening never changes a file that is not an index: a file that is no database,
// a database of something else and a locked one are refused with CArchiveError and left as they were.
class CArchiveDatabase {
public:
    enum class EMode {
        Write,    // made when missing, its tables created in a new or empty file
        ReadOnly  // opened read-only and with queries only, so that no statement can change it
    };
    // "ONDA" as a 32-bit number: the file is an index.
    static constexpr int kApplicationId = 0x4f4e4441;
    static constexpr int kSchemaVersion = 1;
    // How long a statement waits for another process's lock before the file counts as locked.
    static constexpr int kBusyMilliseconds = 1500;

    CArchiveDatabase(const std::string& path, EMode mode);
    ~CArchiveDatabase();
    CArchiveDatabase(const CArchiveDatabase&) = delete;
    CArchiveDatabase& operator=(const CArchiveDatabase&) = delete;

    sqlite3* Handle() const { return m_pDb; }
    const std::string& Path() const { return m_strPath; }
    // Runs statements that give no rows; failures throw CArchiveError naming the file.
    void Execute(std::string_view sql);
    std::int64_t LastInsertId() const;
    // SQLite's message turned into one a user can act on.
    std::string Explain(int code, const std::string& detail) const;

private:
    void CheckIsIndex(bool mayCreate);
    void CreateTables();

    std::string m_strPath;
    sqlite3* m_pDb = nullptr;
};
