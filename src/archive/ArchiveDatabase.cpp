/*
 * Opens an SQLite file as the index of records, or refuses it with a message naming the file. The
 * constructor opens the connection, sets the lock timeout, and then identifies the file by its
 * application id and schema version before the object can be used. Tables are created only in an
 * empty database opened for writing. Later statements run on the same connection, and failures
 * pass through one translation from SQLite's codes to text.
 */
#include "archive/ArchiveDatabase.h"

#include "archive/ArchiveError.h"
#include "archive/SqlStatement.h"

#include <sqlite3.h>

#include <string>

namespace {

// The unique key of a record is path_bytes, while the readable path may be null. The name "index"
// is quoted because it is an SQL keyword. Deleting a record removes its channels through the
// cascade, which works only while foreign keys are switched on for the connection.
constexpr const char* kTables = R"sql(
CREATE TABLE records (
  id INTEGER PRIMARY KEY,
  path TEXT,
  path_bytes BLOB NOT NULL UNIQUE,
  size INTEGER,
  mtime INTEGER,
  data_size INTEGER,
  data_mtime INTEGER,
  station TEXT,
  device TEXT,
  revision TEXT,
  start TEXT,
  trigger TEXT,
  rate REAL,
  samples INTEGER,
  analog INTEGER,
  status INTEGER,
  duration REAL,
  reading TEXT,
  code INTEGER,
  repairs INTEGER,
  encoding TEXT,
  name_date TEXT,
  name_time TEXT,
  name_time_code TEXT,
  name_station TEXT,
  name_device TEXT,
  name_company TEXT,
  name_user TEXT,
  fault_type TEXT,
  inception_ms REAL,
  duration_ms REAL,
  peak_current REAL
);
CREATE TABLE channels (
  record INTEGER NOT NULL REFERENCES records(id) ON DELETE CASCADE,
  "index" INTEGER,
  name TEXT,
  unit TEXT,
  phase TEXT,
  circuit TEXT,
  kind TEXT
);
CREATE INDEX channels_record ON channels(record);
CREATE INDEX records_station ON records(station);
CREATE INDEX records_start ON records(start);
)sql";

int PragmaInt(sqlite3* db, const char* pragma)
{
    CSqlStatement statement(db, std::string("PRAGMA ") + pragma);
    return statement.Step() ? static_cast<int>(statement.Int(0)) : 0;
}

}  // namespace

CArchiveDatabase::CArchiveDatabase(const std::string& path, EMode mode) : m_strPath(path)
{
    const int flags = mode == EMode::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    const int rc = sqlite3_open_v2(path.c_str(), &m_pDb, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // the text is therefore copied before the close. Without a handle the code alone gives the
        // text.
        const std::string detail = m_pDb ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(rc);
        const std::string message = Explain(rc, detail);
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        throw CArchiveError(message);
    }
    sqlite3_extended_result_codes(m_pDb, 1);
    sqlite3_busy_timeout(m_pDb, kBusyMilliseconds);
    // The destructor does not run for an object whose constructor throws, so the connection has to
    // be closed here.
    try {
        if (mode == EMode::ReadOnly)
            Execute("PRAGMA query_only = 1");
        CheckIsIndex(mode == EMode::Write);
        // SQLite keeps this setting per connection, so it has to be made at each open and is not
        // stored in the file.
        Execute("PRAGMA foreign_keys = ON");
    } catch (...) {
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        throw;
    }
}

CArchiveDatabase::~CArchiveDatabase()
{
    sqlite3_close(m_pDb);
}

void CArchiveDatabase::Execute(std::string_view sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(m_pDb, std::string(sql).c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // Copied into a string first, since the next line frees SQLite's buffer.
        const std::string detail = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw CArchiveError(Explain(rc, detail));
    }
}

std::int64_t CArchiveDatabase::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_pDb);
}

std::string CArchiveDatabase::Explain(int code, const std::string& detail) const
{
    // Extended result codes are on, and their low byte is the primary code: SQLITE_BUSY_SNAPSHOT
    // is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return m_strPath + " is not an index: " + detail + " (the file is left as it is)";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return m_strPath + " is locked by another process (" + detail + "); the file is left as it is";
    case SQLITE_CANTOPEN: return "cannot open " + m_strPath + ": " + detail;
    case SQLITE_READONLY: return m_strPath + " cannot be written: " + detail;
    default: break;
    }
    return m_strPath + ": " + detail;
}

// Sorts the file into three cases. Our application id means an index, accepted unless its version
// is above kSchemaVersion. A schema or a foreign id means somebody else's database, refused.
// Neither means an empty database, which gets the tables only when mayCreate is set.
void CArchiveDatabase::CheckIsIndex(bool mayCreate)
{
    int tables = 0;
    int applicationId = 0;
    try {
        // Reading the schema is the first read of the file: a file that is no database fails here.
        tables = PragmaInt(m_pDb, "schema_version") == 0 ? 0 : 1;
        applicationId = PragmaInt(m_pDb, "application_id");
    } catch (const CArchiveError& error) {
        // The caught exception carries text only, so the code is asked from the connection again
        // to choose the right explanation.
        throw CArchiveError(Explain(sqlite3_extended_errcode(m_pDb), error.what()));
    }
    if (applicationId == kApplicationId) {
        if (PragmaInt(m_pDb, "user_version") > kSchemaVersion)
            throw CArchiveError(m_strPath + " is an index of a newer version; the file is left as it is");
        return;
    }
    if (tables != 0 || applicationId != 0)
        throw CArchiveError(m_strPath + " is an SQLite database but not an index of records; the file is left as it is");
    if (!mayCreate)
        throw CArchiveError(m_strPath + " is an empty database, not an index of records");
    CreateTables();
}

// Creates the tables and both marks in one transaction. The marks live in the database header and
// roll back with it, so a failure leaves no half-made index that a later open would refuse as
// foreign. BEGIN IMMEDIATE takes the write lock at the start.
void CArchiveDatabase::CreateTables()
{
    Execute("BEGIN IMMEDIATE");
    try {
        Execute(kTables);
        Execute("PRAGMA application_id = " + std::to_string(kApplicationId));
        Execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
        Execute("COMMIT");
    } catch (...) {
        // Called directly and not through Execute, so that a failing rollback cannot replace the
        // exception being rethrown.
        sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
