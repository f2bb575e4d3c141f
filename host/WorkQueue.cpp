#include "host/WorkQueue.h"

#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

struct WorkQueue::State
{
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    int maxThreads = 1;
    int threads = 0; // threads started and not yet ended
    bool closed = false;
};

WorkQueue::WorkQueue(int maxThreads)
    : m_state(std::make_shared<State>())
{
    m_state->maxThreads = maxThreads < 1 ? 1 : maxThreads;
}

WorkQueue::~WorkQueue()
{
    close();
}

void WorkQueue::close()
{
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->closed = true;
        dropped.swap(m_state->tasks);
    }
    // The dropped tasks' captures are released here, outside the lock.
}

void WorkQueue::post(std::function<void()> task)
{
    std::unique_lock lock(m_state->mutex);
    if (m_state->closed)
        return;
    m_state->tasks.push_back(std::move(task));
    if (m_state->threads >= m_state->maxThreads)
        return; // a running thread takes it when its turn comes
    ++m_state->threads;
    lock.unlock();
    try {
        std::thread(&WorkQueue::drain, m_state).detach();
    } catch (const std::system_error&) {
        // No thread to be had: this caller's thread does the work rather than leaving it undone.
        drain(m_state);
    }
}

// Takes tasks until none is left or the queue is closed. The state is shared, so it outlives the
// queue's owner for as long as this thread needs it.
void WorkQueue::drain(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    while (!state->closed && !state->tasks.empty()) {
        std::function<void()> task = std::move(state->tasks.front());
        state->tasks.pop_front();
        lock.unlock();
        task();
        task = nullptr; // release the captures before the lock is taken again
        lock.lock();
    }
    --state->threads;
}
