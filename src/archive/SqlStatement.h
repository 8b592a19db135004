#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement of a connection; finalised with the object. Binding and stepping throw
// CArchiveError with SQLite's own message.
class CSqlStatement {
public:
    CSqlStatement(sqlite3* db, std::string_view sql);
    ~CSqlStatement();
    CSqlStatement(const CSqlStatement&) = delete;
    CSqlStatement& operator=(const CSqlStatement&) = delete;

    // Parameters count from 1, as SQLite numbers them; 0 for a name the statement does not hold.
    int ParameterIndex(const char* name) const;
    void BindNull(int index);
    void BindInt(int index, std::int64_t value);
    void BindDouble(int index, double value);
    void BindText(int index, std::string_view text);
    void BindBlob(int index, std::string_view bytes);
    void BindOptional(int index, const std::optional<double>& value);
    void BindOptional(int index, const std::optional<std::string>& text);

    // True while a row is there to read; false when the statement is done.
    bool Step();
    void Reset();

    enum class EType { Null, Integer, Real, Text, Blob };
    int ColumnCount() const;
    std::string ColumnName(int column) const;
    EType ColumnType(int column) const;
    std::int64_t Int(int column) const;
    double Double(int column) const;
    // Text and blob columns as their bytes.
    std::string Bytes(int column) const;
    // Whether the statement only reads (SQLite's own judgement).
    bool IsReadOnly() const;

private:
    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
};
