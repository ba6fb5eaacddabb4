#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/types.h>
#include <vector>

// A few threads kept for the life of the object that run the tasks given to them in order. For work
// cut into many short tasks (bands of a picture to compress), where starting a thread for each task
// costs as much as the task. Threads start with the first task; the destructor lets the tasks given
// finish and joins them.
class CTaskThreads
{
public:
    explicit CTaskThreads(unsigned count);
    ~CTaskThreads();
    CTaskThreads(const CTaskThreads&) = delete;
    CTaskThreads& operator=(const CTaskThreads&) = delete;

    // The process's own threads, one a core, started with the first task given and kept until the
    // process ends: for short tasks of any subsystem (bands of a PNG, an export's text written while
    // its pictures are drawn, pieces of the map view's picture), which a thread started for each
    // would cost as much as they save. Its tasks must not wait for one another: a task waiting for
    // one queued behind it would wait for ever once every thread waits. In a child forked from the
    // process (a plugin's), tasks run on the thread that gives them.
    static CTaskThreads& Shared();

    // Tasks run at once at most.
    unsigned Count() const { return m_count; }

    // Runs task on one of the threads; the future gives its result (or what it threw).
    template <class Task>
    auto Run(Task task) -> std::future<decltype(task())>
    {
        auto packaged = std::make_shared<std::packaged_task<decltype(task())()>>(std::move(task));
        std::future<decltype(task())> result = packaged->get_future();
        Queue([packaged] { (*packaged)(); });
        return result;
    }

    // How many parts a job that moves bytes of memory is worth cutting into: one a thread, but one
    // alone below a size where handing a part to another thread costs more than it saves.
    unsigned PartsFor(uint64_t bytes) const { return bytes >= kBytesWorthAThread ? m_count : 1; }
    static constexpr uint64_t kBytesWorthAThread = uint64_t(1) << 20;

    // Runs part(0) to part(parts - 1) at once, part 0 on the calling thread and the others on the
    // threads, and returns once every part has run, even when one throws (what the first one threw
    // then reaches the caller): the parts may use what lies on the caller's stack. Called from one
    // of these threads, the parts run one after another on it.
    void RunParts(unsigned parts, const std::function<void(unsigned)>& part);

private:
    void Queue(std::function<void()> task);
    void Serve();

    const unsigned m_count;
    const pid_t m_owner; // the process whose threads these are
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};
