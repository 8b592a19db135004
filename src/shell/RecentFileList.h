#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The most recently opened records, newest first, kept in the section "Recent File List".
class CRecentFileList {
public:
    explicit CRecentFileList(int size = 4) : m_nSize(size) {}

    void Add(const QString& path);
    void Remove(const QString& path);
    const QStringList& Files() const { return m_lstFiles; }
    int GetSize() const { return m_nSize; }
    bool IsEmpty() const { return m_lstFiles.isEmpty(); }
    // The menu text of entry i: "&1 " and the path, shortened in the middle when long.
    QString MenuText(int i) const;

    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

private:
    int m_nSize;
    QStringList m_lstFiles;
};
