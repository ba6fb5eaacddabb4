#include "workspace/recovery_schedule.h"

bool CRecoverySchedule::Due(int64_t now, bool modified, uint64_t changes)
{
    if (!modified) {
        // Saved (or left unsaved on purpose): the next unsaved change starts a new minute.
        m_firstChange = -1;
        m_copied = false;
        return false;
    }
    if (m_firstChange < 0) m_firstChange = now;
    if (m_copied && changes == m_copiedChanges) return false;
    if (now - m_firstChange < m_delay) return false;
    return m_lastCopy < 0 || now - m_lastCopy >= m_delay;
}

void CRecoverySchedule::Written(int64_t now, uint64_t changes)
{
    m_lastCopy = now;
    m_copied = true;
    m_copiedChanges = changes;
}
