// The upload's threads: the calling thread and threads - 1 helpers take tasks until none is left,
// reading tasks before compressing ones, each thread with the state it keeps between its tasks.
#pragma once

#include "features/sync/upload/BlockCompressor.h"
#include "features/sync/upload/TokenIndex.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace velto::upload {

// What one thread keeps between its tasks: its structural index and its deflate state, made once.
struct Worker {
    TokenIndex index;
    BlockCompressor compressor;
};

class TaskPool {
public:
    using Task = std::function<void(Worker&)>;
    // Reading goes first: the lists' reading is the chain every block waits on, and compressing
    // the blocks already made fills the threads in the meantime.
    enum class Kind { Read, Compress };

    void add(Task task, Kind kind);

    // Until no task is left and none runs (a task may add others).
    void run(int threads);

private:
    bool idle() const { return m_reads.empty() && m_compressions.empty(); }
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_reads;
    std::deque<Task> m_compressions;
    int m_running = 0;
};

}  // namespace velto::upload
