/*
 * Wraps one SQLite prepared statement: the constructor compiles it, the Bind methods fill its
 * parameters, Step runs it row by row and the destructor releases it. SQLite's error codes become
 * CArchiveError. Parameters are numbered from 1 but columns from 0. Column values belong to the
 * current row, so they are read after a Step that returned true and before the next Step or Reset.
 */
#include "archive/SqlStatement.h"

#include "archive/ArchiveError.h"

#include <sqlite3.h>

namespace {

void Check(sqlite3* db, int rc, const char* what)
{
    // The message is read at once, since a later call on the same connection may replace it.
    if (rc != SQLITE_OK)
        throw CArchiveError(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

CSqlStatement::CSqlStatement(sqlite3* db, std::string_view sql) : m_pDb(db)
{
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_pStmt, &tail);
    if (rc != SQLITE_OK) {
        // The message is copied before finalize, which may change it. The statement is released by
        // hand here and below because a constructor that throws never reaches the destructor.
        const std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(m_pStmt);
        throw CArchiveError(message);
    }
    // A second statement after the first would be silently dropped: refuse it.
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != '\t' && *tail != '\n' && *tail != '\r' && *tail != ';') {
            sqlite3_finalize(m_pStmt);
            throw CArchiveError("only one SQL statement is taken");
        }
    // SQLite reports success with a null statement when the text is empty or holds only a comment.
    if (!m_pStmt)
        throw CArchiveError("no SQL statement");
}

CSqlStatement::~CSqlStatement()
{
    sqlite3_finalize(m_pStmt);
}

int CSqlStatement::ParameterIndex(const char* name) const
{
    return sqlite3_bind_parameter_index(m_pStmt, name);
}

void CSqlStatement::BindNull(int index)
{
    Check(m_pDb, sqlite3_bind_null(m_pStmt, index), "bind");
}

void CSqlStatement::BindInt(int index, std::int64_t value)
{
    Check(m_pDb, sqlite3_bind_int64(m_pStmt, index, value), "bind");
}

void CSqlStatement::BindDouble(int index, double value)
{
    Check(m_pDb, sqlite3_bind_double(m_pStmt, index, value), "bind");
}

void CSqlStatement::BindText(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may go away before
    // Step. The length is passed too, so no terminating null is needed.
    Check(m_pDb, sqlite3_bind_text64(m_pStmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          "bind");
}

void CSqlStatement::BindBlob(int index, std::string_view bytes)
{
    Check(m_pDb, sqlite3_bind_blob64(m_pStmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT), "bind");
}

// A missing value is bound as NULL explicitly, so it also replaces a value bound earlier at that
// index.
void CSqlStatement::BindOptional(int index, const std::optional<double>& value)
{
    if (value)
        BindDouble(index, *value);
    else
        BindNull(index);
}

void CSqlStatement::BindOptional(int index, const std::optional<std::string>& text)
{
    if (text)
        BindText(index, *text);
    else
        BindNull(index);
}

// True means a row is ready to read, false that the statement has finished; an INSERT or DELETE
// without returned rows does all its work in the first call.
bool CSqlStatement::Step()
{
    const int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw CArchiveError(sqlite3_errmsg(m_pDb));
}

void CSqlStatement::Reset()
{
    // Its result is ignored because it only repeats the error of the last step, which Step has
    // already thrown.
    sqlite3_reset(m_pStmt);
    // A reset alone keeps the old bindings, and a parameter not bound again would carry over the
    // previous row's value.
    sqlite3_clear_bindings(m_pStmt);
}

int CSqlStatement::ColumnCount() const
{
    return sqlite3_column_count(m_pStmt);
}

std::string CSqlStatement::ColumnName(int column) const
{
    const char* name = sqlite3_column_name(m_pStmt, column);
    // SQLite returns null here when memory runs out, and a string cannot be built from null.
    return name ? name : "";
}

CSqlStatement::EType CSqlStatement::ColumnType(int column) const
{
    switch (sqlite3_column_type(m_pStmt, column)) {
    case SQLITE_INTEGER: return EType::Integer;
    case SQLITE_FLOAT: return EType::Real;
    case SQLITE_TEXT: return EType::Text;
    case SQLITE_BLOB: return EType::Blob;
    default: break;
    }
    return EType::Null;
}

std::int64_t CSqlStatement::Int(int column) const
{
    return sqlite3_column_int64(m_pStmt, column);
}

double CSqlStatement::Double(int column) const
{
    return sqlite3_column_double(m_pStmt, column);
}

std::string CSqlStatement::Bytes(int column) const
{
    const void* data = sqlite3_column_blob(m_pStmt, column);
    // The size is asked for after the data, because fetching the data may convert the value and
    // change its length.
    const int size = sqlite3_column_bytes(m_pStmt, column);
    // NULL and an empty blob both come back as an empty string; ColumnType tells them apart. The
    // explicit size keeps null bytes inside the value.
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

// SQLite answers this from the compiled statement, so it can be asked before the first Step.
bool CSqlStatement::IsReadOnly() const
{
    return sqlite3_stmt_readonly(m_pStmt) != 0;
}
