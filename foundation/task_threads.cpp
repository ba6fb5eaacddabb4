#include "foundation/task_threads.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include <unistd.h>

namespace {
// The threads that a CTaskThreads runs, each set to it.
thread_local const CTaskThreads* t_servedBy = nullptr;
} // namespace

CTaskThreads::CTaskThreads(unsigned count) : m_count(std::max(1u, count)), m_owner(::getpid()) {}

CTaskThreads& CTaskThreads::Shared()
{
    // The core count is asked once: it is read from /sys, which costs more than a short task. Never
    // destroyed: tasks may be given until the process ends, and its threads end with it.
    static CTaskThreads* threads = new CTaskThreads(std::max(1u, std::thread::hardware_concurrency()));
    return *threads;
}

CTaskThreads::~CTaskThreads()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void CTaskThreads::Queue(std::function<void()> task)
{
    // A child forked from the process that started the threads has none of them (only the thread
    // that forked is copied), and its copy of the lock may be held for ever: the task runs here.
    if (::getpid() != m_owner) {
        task();
        return;
    }
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Threads start as tasks come, up to the number asked for. One the system refuses leaves
        // the tasks to those there are; with none at all, the task runs here rather than never.
        if (m_threads.size() < m_count) {
            try {
                m_threads.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
            }
        }
        queued = !m_threads.empty();
        if (queued) m_tasks.push_back(std::move(task));
    }
    if (queued)
        m_ready.notify_one();
    else
        task();
}

void CTaskThreads::RunParts(unsigned parts, const std::function<void(unsigned)>& part)
{
    // Given by one of these threads, the parts run here: waiting for parts queued behind the tasks
    // of threads that all wait likewise would be waiting for ever.
    if (t_servedBy == this) {
        for (unsigned i = 0; i < parts; ++i) part(i);
        return;
    }
    std::vector<std::future<void>> others;
    others.reserve(parts);
    std::exception_ptr thrown;
    try {
        for (unsigned i = 1; i < parts; ++i) others.push_back(Run([&part, i] { part(i); }));
        if (parts > 0) part(0);
    } catch (...) {
        thrown = std::current_exception();
    }
    for (std::future<void>& other : others) {
        try {
            other.get();
        } catch (...) {
            if (!thrown) thrown = std::current_exception();
        }
    }
    if (thrown) std::rethrow_exception(thrown);
}

void CTaskThreads::Serve()
{
    t_servedBy = this;
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty()) return; // stopping, and every task given has run
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}
