#pragma once
#include <QString>
#include <QStringList>

class QSettings;

// The most-recently-used workspaces, newest first, at most kSize of them, kept in the settings
// under "Recent File List" as File1, File2, ... so they survive the program. Every change is
// written at once.
class CRecentFileList
{
public:
    static constexpr int kSize = 10;
    static constexpr const char* kSection = "Recent File List";

    // settings: where the list lives (not owned); the list is read from it here.
    explicit CRecentFileList(QSettings* settings);

    // Puts path first; an entry for the same path further down goes away, and the oldest entry
    // when there are more than kSize. An empty path changes nothing.
    void Add(const QString& path);
    // Drops the entry at index (nothing for an index outside the list).
    void Remove(int index);

    int Count() const { return int(m_entries.size()); }
    // The entry at index, or an empty string.
    QString At(int index) const { return m_entries.value(index); }
    const QStringList& Entries() const { return m_entries; }

    // The menu text of the entry at index: "&1 <path>" ("1&0" for the tenth), ampersands doubled.
    QString MenuText(int index) const;

private:
    void Load();
    void Save();

    QSettings* m_settings;
    QStringList m_entries;
};
