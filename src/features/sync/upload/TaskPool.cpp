#include "features/sync/upload/TaskPool.h"

#include <system_error>
#include <thread>
#include <vector>

namespace velto::upload {

void TaskPool::add(Task task, Kind kind)
{
    {
        std::lock_guard lock(m_mutex);
        (kind == Kind::Read ? m_reads : m_compressions).push_back(std::move(task));
    }
    m_wake.notify_one();
}

void TaskPool::run(int threads)
{
    // Starting a thread takes a while (first touches of its stack and its memory arena): one
    // helper starts the others while the calling thread already works. A thread that cannot
    // be started leaves its share to the others.
    std::vector<std::thread> helpers;
    std::thread starter;
    if (threads > 1) {
        helpers.reserve(size_t(threads - 2));
        try {
            starter = std::thread([this, threads, &helpers] {
                try {
                    for (int i = 2; i < threads; ++i)
                        helpers.emplace_back([this] { work(); });
                } catch (const std::system_error&) {
                }
                work();
            });
        } catch (const std::system_error&) {
        }
    }
    work();
    if (starter.joinable())
        starter.join();
    for (auto& t : helpers)
        t.join();
}

void TaskPool::work()
{
    Worker worker;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !idle() || m_running == 0; });
        if (idle()) {
            m_wake.notify_all();
            return;
        }
        std::deque<Task>& queue = m_reads.empty() ? m_compressions : m_reads;
        auto task = std::move(queue.front());
        queue.pop_front();
        ++m_running;
        lock.unlock();
        task(worker);
        lock.lock();
        --m_running;
        if (idle() && m_running == 0)
            m_wake.notify_all();
    }
}

}  // namespace velto::upload
