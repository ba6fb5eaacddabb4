/*
 * Keeps a short path list in step with a QSettings group. The constructor reads the group once;
 * after that Add and Remove change the list in memory and rewrite the group through Save.
 */
#include "app/shell/recent_file_list.h"

#include <QSettings>

CRecentFileList::CRecentFileList(QSettings* settings) : m_settings(settings) { Load(); }

void CRecentFileList::Load()
{
    m_entries.clear();
    if (!m_settings) return;
    m_settings->beginGroup(kSection);
    for (int i = 1; i <= kSize; ++i) {
        QString path = m_settings->value(QStringLiteral("File%1").arg(i)).toString();
        // Gaps and repeats are skipped, so a group holding just File1 and File3 loads as entries 0
        // and 1.
        if (!path.isEmpty() && !m_entries.contains(path)) m_entries.append(path);
    }
    m_settings->endGroup();
}

void CRecentFileList::Save()
{
    if (!m_settings) return;
    m_settings->beginGroup(kSection);
    m_settings->remove(QString()); // the whole group: no stale entries stay behind
    for (int i = 0; i < m_entries.size(); ++i) m_settings->setValue(QStringLiteral("File%1").arg(i + 1), m_entries[i]);
    m_settings->endGroup();
    m_settings->sync();
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty()) return;
    // Taking the path out first means that reopening a listed file moves it to the front without
    // pushing out the oldest entry.
    m_entries.removeAll(path);
    m_entries.prepend(path);
    while (m_entries.size() > kSize) m_entries.removeLast();
    Save();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_entries.size()) return;
    m_entries.removeAt(index);
    Save();
}

QString CRecentFileList::MenuText(int index) const
{
    if (index < 0 || index >= m_entries.size()) return QString();
    QString number = QString::number(index + 1);
    // The mnemonic is the last digit, as "1&0" for the tenth entry.
    number.insert(number.size() - 1, QLatin1Char('&'));
    QString path = m_entries[index];
    // A single ampersand would be read as a mnemonic, so "R&D" is written "R&&D".
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return number + QLatin1Char(' ') + path;
}
