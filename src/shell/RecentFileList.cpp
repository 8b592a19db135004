/*
 * Keeps a bounded list of file paths, newest first, and moves it to and from numbered settings
 * keys. Add and Remove bring a path into one absolute, cleaned form first, so a relative and an
 * absolute spelling meet in one entry.
 */
#include "shell/RecentFileList.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {
const QString kSection = QStringLiteral("Recent File List");
constexpr int kMaxShownLength = 60;

QString Normalised(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
}  // namespace

void CRecentFileList::Add(const QString& path)
{
    const QString file = Normalised(path);
    m_lstFiles.removeAll(file);
    m_lstFiles.prepend(file);
    while (m_lstFiles.size() > m_nSize)
        m_lstFiles.removeLast();
}

void CRecentFileList::Remove(const QString& path)
{
    m_lstFiles.removeAll(Normalised(path));
}

QString CRecentFileList::MenuText(int i) const
{
    if (i < 0 || i >= m_lstFiles.size())
        return QString();
    QString shown = QDir::toNativeSeparators(m_lstFiles[i]);
    if (shown.size() > kMaxShownLength) {
        // Keep the start of the path and the whole file name.
        const QString name = QFileInfo(m_lstFiles[i]).fileName();
        // A name of 10 characters leaves 60 - 10 - 4 = 46 for the start, 60 in all with dots and
        // separator; a very long name still keeps 3.
        const int head = std::max(3, static_cast<int>(kMaxShownLength - name.size() - 4));
        shown = shown.left(head) + QStringLiteral("...") + QDir::separator() + name;
    }
    // Doubled after the shortening, so that no pair is cut apart and the menu shows a plain
    // ampersand.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(i + 1).arg(shown);
}

void CRecentFileList::ReadList(QSettings& settings)
{
    m_lstFiles.clear();
    settings.beginGroup(kSection);
    for (int i = 1; i <= m_nSize; ++i) {
        const QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty() && !m_lstFiles.contains(file))
            m_lstFiles.append(file);
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const
{
    settings.beginGroup(kSection);
    // An empty key clears the whole group, so a shorter list leaves no old entries behind.
    settings.remove(QString());
    for (int i = 0; i < m_lstFiles.size(); ++i)
        settings.setValue(QStringLiteral("File%1").arg(i + 1), m_lstFiles[i]);
    settings.endGroup();
}
