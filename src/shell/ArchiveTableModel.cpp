/*
 * Holds the result of an archive query in memory as a Qt table. Load runs the query once and
 * copies everything, so the other methods answer views without the database. Each row's path bytes
 * are kept apart from the visible columns, at the same index as the row.
 */
#include "shell/ArchiveTableModel.h"

#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveError.h"
#include "archive/ArchiveQuery.h"
#include "archive/SqlStatement.h"

namespace {

// Types other than integer, real and text give an empty variant, which a view shows as a blank
// cell.
QVariant ValueOf(const CSqlStatement& row, int column)
{
    switch (row.ColumnType(column)) {
    case CSqlStatement::EType::Integer: return QVariant::fromValue(static_cast<qlonglong>(row.Int(column)));
    case CSqlStatement::EType::Real: return row.Double(column);
    case CSqlStatement::EType::Text: return QString::fromStdString(row.Bytes(column));
    default: break;
    }
    return QVariant();
}

}  // namespace

bool CArchiveTableModel::Load(const QString& dbPath, QString& error)
{
    // The catch below lies inside the reset, so views are told of its end even when the archive
    // fails.
    beginResetModel();
    m_lstColumns.clear();
    m_arrRows.clear();
    m_arrPaths.clear();
    bool loaded = true;
    try {
        CArchiveDatabase db(dbPath.toStdString(), CArchiveDatabase::EMode::ReadOnly);
        std::vector<int> shown;
        int pathBytes = -1;
        CArchiveQuery::Run(db, {}, [&](const CSqlStatement& row) {
            // The first row sets the columns, so an empty result has none. With id, path_bytes and
            // station, shown becomes 0 and 2, and pathBytes 1.
            if (m_lstColumns.isEmpty() && shown.empty()) {
                for (int c = 0; c < row.ColumnCount(); ++c) {
                    const QString name = QString::fromStdString(row.ColumnName(c));
                    if (name == QLatin1String("path_bytes")) {
                        pathBytes = c;
                        continue;
                    }
                    shown.push_back(c);
                    m_lstColumns << name;
                }
            }
            std::vector<QVariant> values;
            values.reserve(shown.size());
            for (const int c : shown)
                values.push_back(ValueOf(row, c));
            m_arrRows.push_back(std::move(values));
            // Added for every row, even without a path column, to keep the indexes in step. The
            // bytes are not converted, as a path need not be valid UTF-8.
            m_arrPaths.push_back(pathBytes >= 0 ? row.Bytes(pathBytes) : std::string());
        });
    } catch (const CArchiveError& e) {
        error = QString::fromStdString(e.what());
        loaded = false;
    }
    endResetModel();
    return loaded;
}

int CArchiveTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(m_arrRows.size());
}

int CArchiveTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_lstColumns.size());
}

QVariant CArchiveTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_arrRows[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
}

QVariant CArchiveTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_lstColumns.size() ? QVariant(m_lstColumns[section]) : QVariant();
}
