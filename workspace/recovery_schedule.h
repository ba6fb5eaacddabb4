#pragma once
#include <cstdint>

// When the editor writes a recovery copy of unsaved work: a minute after the first unsaved change,
// then at most once a minute while changes go on, and never when nothing changed since the last
// copy. Times are milliseconds on a steady clock; changes are counted by the edit history.
class CRecoverySchedule
{
public:
    static constexpr int64_t kDelayMs = 60 * 1000;

    explicit CRecoverySchedule(int64_t delayMs = kDelayMs) : m_delay(delayMs) {}

    // Whether a copy is due now, for a document modified or not, after changes changes in all.
    bool Due(int64_t now, bool modified, uint64_t changes);
    // A copy of the work as it was after changes changes was written at now.
    void Written(int64_t now, uint64_t changes);

private:
    int64_t m_delay;
    int64_t m_firstChange = -1; // when the work was first seen unsaved; -1 while it is saved
    int64_t m_lastCopy = -1;
    bool m_copied = false;
    uint64_t m_copiedChanges = 0;
};
