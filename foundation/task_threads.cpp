#include "foundation/task_threads.h"

#include <algorithm>

CTaskThreads::CTaskThreads(unsigned count) : m_count(std::max(1u, count)) {}

CTaskThreads& CTaskThreads::Shared()
{
    // The core count is asked once: it is read from /sys, which costs more than a short task.
    static CTaskThreads threads(std::max(1u, std::thread::hardware_concurrency()));
    return threads;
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
        // Threads start as tasks come, up to the number asked for.
        if (m_threads.size() < m_count) m_threads.emplace_back([this] { Serve(); });
    }
    m_ready.notify_one();
}

void CTaskThreads::Serve()
{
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
