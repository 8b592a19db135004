/*
 * Turns a search filter into one SELECT over the index, runs it and renders a row as JSON. Sql
 * writes a clause for each filter field that is set, and Run binds the values under the same
 * parameter names, so a new field has to be added in both. The caller's own SQL condition cannot
 * be a bound value and becomes part of the statement's text, which is why Run looks at the
 * prepared statement before it takes the first step.
 */
#include "archive/ArchiveQuery.h"

#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveError.h"
#include "archive/SqlStatement.h"

#include <cctype>
#include <cstdio>

namespace {

bool DigitsAt(const std::string& text, std::size_t from, std::size_t count)
{
    if (from + count > text.size())
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

std::string Hex(const std::string& bytes)
{
    std::string hex;
    // Two digits and the terminating null. The loop variable is unsigned so that byte 0xff prints
    // as "ff"; a negative char would be widened to "ffffffff" and cut short.
    char two[3];
    for (const unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

}  // namespace

bool CArchiveQuery::IsDate(const std::string& t)
{
    // The length is tested before t[4] and t[7] are read; the later stages read t[10], t[16] and
    // t[19] only after the shorter form has returned.
    if (!DigitsAt(t, 0, 4) || t.size() < 10 || t[4] != '-' || !DigitsAt(t, 5, 2) || t[7] != '-' || !DigitsAt(t, 8, 2))
        return false;
    if (t.size() == 10)
        return true;
    if (t[10] != 'T' || !DigitsAt(t, 11, 2) || t.size() < 16 || t[13] != ':' || !DigitsAt(t, 14, 2))
        return false;
    if (t.size() == 16)
        return true;
    if (t[16] != ':' || !DigitsAt(t, 17, 2))
        return false;
    if (t.size() == 19)
        return true;
    return t[19] == '.' && t.size() > 20 && DigitsAt(t, 20, t.size() - 20);
}

std::string CArchiveQuery::Sql(const SFilter& f)
{
    std::string sql = "SELECT * FROM records WHERE 1";
    // Used twice, :station is still one parameter to SQLite, so a single bind fills both places.
    if (f.station)
        sql += " AND (instr(lower(station), lower(:station)) > 0 OR instr(lower(name_station), lower(:station)) > 0)";
    // Compared as text, which follows time because the index writes start with fixed-width,
    // zero-padded fields.
    if (f.from)
        sql += " AND start >= :from";
    // To the precision given: --to 2024-03-31 takes the whole day.
    if (f.to)
        sql += " AND substr(start, 1, length(:to)) <= :to";
    if (f.fault)
        sql += " AND upper(fault_type) = upper(:fault)";
    if (f.channel)
        sql += " AND EXISTS (SELECT 1 FROM channels WHERE channels.record = records.id"
               " AND instr(lower(channels.name), lower(:channel)) > 0)";
    // The line break ends a trailing "--" comment in the condition, which would otherwise swallow
    // the closing parenthesis.
    if (f.where)
        sql += " AND (" + *f.where + "\n)";
    return sql + " ORDER BY path_bytes";
}

void CArchiveQuery::Run(CArchiveDatabase& db, const SFilter& f, const std::function<void(const CSqlStatement&)>& each)
{
    CSqlStatement s(db.Handle(), Sql(f));
    // Preparing runs nothing, so a statement that writes is refused here before it has any effect.
    if (!s.IsReadOnly())
        throw CArchiveError("the search would change the index");
    const auto bind = [&s](const char* name, const std::optional<std::string>& value) {
        if (!value)
            return;
        // SQLite gives 0 for a name the statement does not hold; parameter numbers start at 1.
        const int index = s.ParameterIndex(name);
        if (index > 0)
            s.BindText(index, *value);
    };
    bind(":station", f.station);
    bind(":from", f.from);
    bind(":to", f.to);
    bind(":fault", f.fault);
    bind(":channel", f.channel);
    // The callback gets the statement itself, so what it reads from the row has to be copied out
    // before the next Step.
    while (s.Step())
        each(s);
}

nlohmann::ordered_json CArchiveQuery::RowJson(const CSqlStatement& row)
{
    nlohmann::ordered_json json;
    std::string pathBytes;
    bool pathIsText = false;
    for (int c = 0; c < row.ColumnCount(); ++c) {
        const std::string name = row.ColumnName(c);
        if (name == "path_bytes") {
            pathBytes = row.Bytes(c);
            continue;
        }
        switch (row.ColumnType(c)) {
        case CSqlStatement::EType::Integer: json[name] = row.Int(c); break;
        case CSqlStatement::EType::Real: json[name] = row.Double(c); break;
        case CSqlStatement::EType::Text: json[name] = row.Bytes(c); break;
        case CSqlStatement::EType::Blob: json[name] = Hex(row.Bytes(c)); break;
        case CSqlStatement::EType::Null: json[name] = nullptr; break;
        }
        if (name == "path")
            pathIsText = row.ColumnType(c) == CSqlStatement::EType::Text;
    }
    // Put leaves path NULL when the bytes are not UTF-8: bytes 4e ff give "path": null and
    // "path_hex": "4eff".
    if (!pathIsText && !pathBytes.empty())
        json["path_hex"] = Hex(pathBytes);
    return json;
}
