#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

// The rows of an index's table `records` as a table: every column but the path's bytes, numbers as
// numbers so that they sort as numbers.
class CArchiveTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads every row of the index at dbPath (read-only); false with the reason in error.
    bool Load(const QString& dbPath, QString& error);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int Column(const QString& name) const { return m_lstColumns.indexOf(name); }
    // The record file of a row, as the file system holds its path.
    std::string PathBytes(int row) const { return m_arrPaths[static_cast<std::size_t>(row)]; }

private:
    QStringList m_lstColumns;
    std::vector<std::vector<QVariant>> m_arrRows;
    std::vector<std::string> m_arrPaths;
};
