/*
 * Ties the document, the recovery store and the schedule together. The constructor starts a timer
 * that calls Tick, which gives the schedule the time, the modified flag and the history's change
 * count, and has the document write when a copy is due. The document is handed a raw pointer to
 * the store, so Close and the destructor both take it back before the store is closed or
 * destroyed.
 */
#include "app/shell/recovery_keeper.h"

#include "foundation/message_service.h"
#include "foundation/name_text.h"
#include "history/workspace_history.h"
#include "workspace/quillmere_doc.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

int64_t SteadyMilliseconds()
{
    // Counts from the first call, so setting the wall clock does not shift the schedule.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

std::string OfferText(const CRecoveryStore::Copy& copy)
{
    std::string text = CRecoveryKeeper::kOfferText;
    const std::string time =
        QDateTime::fromSecsSinceEpoch(copy.time).toString(QStringLiteral("yyyy-MM-dd hh:mm")).toStdString();
    text.replace(text.find("NAME"), 4, copy.title);
    text.replace(text.find("TIME"), 4, time);
    return text;
}

} // namespace

CRecoveryKeeper::CRecoveryKeeper(CQuillmereDoc& doc, std::unique_ptr<CRecoveryStore> store, int64_t delayMs,
                                 QObject* parent)
    : QObject(parent), m_doc(doc), m_store(std::move(store)), m_schedule(delayMs)
{
    // Without a folder of its own the editor simply keeps no copies.
    if (m_store->Open()) m_doc.SetRecoveryStore(m_store.get());
    connect(&m_timer, &QTimer::timeout, this, &CRecoveryKeeper::Tick);
    m_timer.start(kTickMs);
}

CRecoveryKeeper::~CRecoveryKeeper()
{
    m_doc.SetRecoveryStore(nullptr);
}

void CRecoveryKeeper::OfferOrphans()
{
    if (!m_store->IsOpen()) return;
    for (const CRecoveryStore::Copy& copy : m_store->FindOrphans()) {
        if (!GetMessageService().AskText(OfferText(copy).c_str())) {
            m_store->Discard(copy);
            continue;
        }
        // Cancel keeps the work on screen; the copy stays for the next start.
        if (m_doc.SaveModified()) m_doc.OnOpenRecovered(copy);
    }
}

void CRecoveryKeeper::Tick()
{
    const int64_t now = SteadyMilliseconds();
    const uint64_t changes = GetWorkspaceHistory().ChangeCount();
    // The schedule is told of a copy only after WriteRecoveryCopy succeeds; a failed write is
    // never recorded as done.
    if (m_schedule.Due(now, m_doc.IsModified(), changes) && m_doc.WriteRecoveryCopy(false))
        m_schedule.Written(now, changes);
}

void CRecoveryKeeper::Close()
{
    // Stopped first, so no later timeout asks for a copy once the store is closed.
    m_timer.stop();
    m_doc.SetRecoveryStore(nullptr);
    m_store->Close();
}
