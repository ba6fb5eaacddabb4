#pragma once
#include "plugins/plugin_channel.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

// A child process, forked from this one, that runs plugin code on its behalf. The child starts
// with this process's memory as it is at the fork, so the plugin reads the workspace exactly as the
// editor holds it; a plugin that throws, crashes, hangs or exits takes only the child down.
//
// In the child, messages and file dialogs go to this process through the channel (the child must
// not touch the window system it shares with the editor, so every descriptor but the standard ones
// and the channel is closed), the busy cursor hooks are removed, no core file is written (it would
// hold the whole editor), the child dies with this process, and it ends with _exit, running no
// destructor of the editor's objects.
class CPluginChild
{
public:
    // The work the child does; it talks to this process through the channel.
    using Work = std::function<void(CPluginChannel& parent)>;

    CPluginChild() = default;
    // Stops a child still running.
    ~CPluginChild();
    CPluginChild(const CPluginChild&) = delete;
    CPluginChild& operator=(const CPluginChild&) = delete;

    // Forks the child, which runs work and ends. False when no child could be made.
    bool Start(const Work& work);

    // Waits up to timeoutMs (0: only looks; negative: as long as it takes) for a whole record from
    // the child or for its end, reading what arrives. True when a record is ready or it has ended.
    bool Pump(int timeoutMs);
    // True when a record is ready or the child has ended.
    bool IsReady();
    // The next record the child sent; false when none is ready.
    bool TakeRecord(PluginRecord& record);
    // Sends an answer to the child; false when it is gone.
    bool Reply(const PluginRecord& record) { return m_channel.Send(record); }
    // True once the child sent something that is no record: it cannot be trusted to go on.
    bool IsBroken() const { return m_channel.IsBroken(); }

    bool HasEnded() const { return m_ended; }
    // Ends the child at once, if it still runs, and waits for it.
    void Kill();
    // After the end: true when the child exited by itself with status 0.
    bool EndedCleanly() const;
    // After the end: how the child ended, e.g. "exited with status 3", "was killed by signal 11
    // (Segmentation fault)" or "was stopped".
    std::string EndText() const;
    // Time since Start.
    std::chrono::steady_clock::duration Age() const { return std::chrono::steady_clock::now() - m_started; }

private:
    [[noreturn]] static void RunInChild(int fd, pid_t parent, const Work& work);
    // Notes the child's end if it has ended, without waiting.
    void Reap();

    pid_t m_pid = -1;
    CPluginChannel m_channel;
    bool m_channelOpen = false;
    bool m_ended = false;
    bool m_killed = false;
    bool m_lost = false;
    int m_status = 0;
    std::chrono::steady_clock::time_point m_started;
};
