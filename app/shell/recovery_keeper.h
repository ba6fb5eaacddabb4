#pragma once
#include "workspace/recovery_schedule.h"
#include "workspace/recovery_store.h"

#include <QObject>
#include <QTimer>

#include <memory>

class CQuillmereDoc;

// Keeps a copy of the editor's unsaved work where a crash cannot take it: it writes the document's
// recovery copy when the schedule says it is due (looking every two seconds), and at start offers
// each copy left by an editor that did not close normally. A normal exit takes this editor's copy
// away.
class CRecoveryKeeper : public QObject
{
    Q_OBJECT

public:
    // How often the schedule is asked, in milliseconds.
    static constexpr int kTickMs = 2000;
    // The question for each copy left behind; NAME and TIME are filled in.
    static constexpr const char* kOfferText =
        "Quillmere did not close normally. Restore the unsaved changes to NAME from TIME?";

    // doc: the workspace document (not owned). delayMs: the schedule's minute (tests shorten it).
    CRecoveryKeeper(CQuillmereDoc& doc, std::unique_ptr<CRecoveryStore> store,
                    int64_t delayMs = CRecoverySchedule::kDelayMs, QObject* parent = nullptr);
    ~CRecoveryKeeper() override;

    // Asks about every copy left by editors that are gone: Yes opens it (after the usual "Save
    // changes" question about the work on screen), No deletes it.
    void OfferOrphans();
    // One look at the schedule: writes a copy when one is due.
    void Tick();
    // The editor closes normally: this editor's copy and folder go.
    void Close();

    CRecoveryStore& Store() { return *m_store; }

private:
    CQuillmereDoc& m_doc;
    std::unique_ptr<CRecoveryStore> m_store;
    CRecoverySchedule m_schedule;
    QTimer m_timer;
};
