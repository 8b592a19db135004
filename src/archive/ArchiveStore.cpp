/*
 * Writes, drops and lists the rows of the index through prepared statements on one borrowed
 * database, which has to outlive the store. A file is identified by the raw bytes of its path,
 * since the text column can be NULL. Put deletes the old row, inserts the new one and then adds
 * its channels under the new row's id. It opens no transaction itself: a caller that wants these
 * steps to land together puts them between Begin and Commit, or drops them with Rollback.
 */
#include "archive/ArchiveStore.h"

#include "archive/ArchiveDatabase.h"
#include "archive/SqlStatement.h"
#include "record/TextEncoding.h"

namespace {

// The numbers follow the column list and are repeated by hand in Put, BindRecordFields and
// BindNameFields, so a column added in the middle shifts the numbers in all three.
constexpr const char* kInsertRecord =
    "INSERT INTO records (path, path_bytes, size, mtime, data_size, data_mtime, station, device, revision, start, "
    "trigger, rate, samples, analog, status, duration, reading, code, repairs, encoding, name_date, name_time, "
    "name_time_code, name_station, name_device, name_company, name_user, fault_type, inception_ms, duration_ms, "
    "peak_current) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
    "?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31)";

// "index" is quoted because it is an SQL keyword.
constexpr const char* kInsertChannel =
    "INSERT INTO channels (record, \"index\", name, unit, phase, circuit, kind) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

void BindRecordFields(CSqlStatement& s, const SArchiveRow& row)
{
    s.BindText(7, row.station);
    s.BindText(8, row.device);
    s.BindText(9, row.revision);
    s.BindText(10, row.start);
    s.BindText(11, row.trigger);
    s.BindDouble(12, row.rate);
    s.BindInt(13, row.samples);
    s.BindInt(14, row.analog);
    s.BindInt(15, row.status);
    s.BindOptional(16, row.duration);
    s.BindText(20, row.encoding);
    s.BindOptional(28, row.faultType);
    s.BindOptional(29, row.inceptionMs);
    s.BindOptional(30, row.durationMs);
    s.BindOptional(31, row.peakCurrent);
}

void BindNameFields(CSqlStatement& s, const CFileNameFields& name)
{
    s.BindText(21, name.date);
    s.BindText(22, name.time);
    s.BindText(23, name.timeCode);
    s.BindText(24, name.station);
    s.BindText(25, name.device);
    s.BindText(26, name.company);
    s.BindText(27, name.user);
}

}  // namespace

std::unordered_map<std::string, CArchiveStore::SStamp> CArchiveStore::Stamps() const
{
    std::unordered_map<std::string, SStamp> stamps;
    CSqlStatement s(m_db.Handle(), "SELECT path_bytes, size, mtime, data_size, data_mtime FROM records");
    // The columns are selected in the order of SStamp's members, which the braces fill by
    // position.
    while (s.Step())
        stamps[s.Bytes(0)] = SStamp {s.Int(1), s.Int(2), s.Int(3), s.Int(4)};
    return stamps;
}

void CArchiveStore::Put(const SArchiveRow& row)
{
    Remove(row.pathBytes);
    CSqlStatement s(m_db.Handle(), kInsertRecord);
    // A path that is no UTF-8 has no text; its bytes are always kept.
    if (CTextEncoding::IsValidUtf8(row.pathBytes.data(), row.pathBytes.size()))
        s.BindText(1, row.pathBytes);
    s.BindBlob(2, row.pathBytes);
    s.BindInt(3, row.size);
    s.BindInt(4, row.mtimeNs);
    s.BindInt(5, row.dataSize);
    s.BindInt(6, row.dataMtimeNs);
    // A parameter left unbound is NULL in SQLite, so a file that could not be read gets NULL in
    // columns 7 to 16, 20 and 28 to 31, not zeros or empty strings.
    if (row.loaded)
        BindRecordFields(s, row);
    s.BindText(17, row.reading);
    s.BindInt(18, row.code);
    s.BindInt(19, row.repairs);
    if (row.name)
        BindNameFields(s, *row.name);
    s.Step();
    // Taken before the channel inserts, since each of them is an insert of its own and would move
    // the last id on.
    const std::int64_t id = m_db.LastInsertId();
    CSqlStatement c(m_db.Handle(), kInsertChannel);
    for (const SArchiveChannel& ch : row.channels) {
        // One statement serves all the channels; SQLite refuses new bindings on a statement that
        // has been stepped until it is reset.
        c.Reset();
        c.BindInt(1, id);
        c.BindInt(2, ch.index);
        c.BindText(3, ch.name);
        c.BindText(4, ch.unit);
        c.BindText(5, ch.phase);
        c.BindText(6, ch.circuit);
        c.BindText(7, ch.kind);
        c.Step();
    }
}

void CArchiveStore::Remove(const std::string& pathBytes)
{
    CSqlStatement s(m_db.Handle(), "DELETE FROM records WHERE path_bytes = ?1");
    // Bound as a blob, as in Put: SQLite never finds a blob equal to a text, even with the same
    // bytes.
    s.BindBlob(1, pathBytes);
    s.Step();
}

void CArchiveStore::Begin()
{
    // IMMEDIATE takes the write lock now, so a competing writer shows up here and not at the first
    // insert.
    m_db.Execute("BEGIN IMMEDIATE");
}

void CArchiveStore::Commit()
{
    m_db.Execute("COMMIT");
}

void CArchiveStore::Rollback()
{
    // Swallowing the error lets a caller roll back while it handles another exception without that
    // one being replaced.
    try {
        m_db.Execute("ROLLBACK");
    } catch (...) {
        // No transaction was open.
    }
}
