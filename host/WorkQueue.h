#pragma once

#include <functional>
#include <memory>

// Runs tasks on threads of its own, at most maxThreads at a time, taking them in the order they
// were posted. With maxThreads 1 the tasks run one at a time, each after the previous one ended,
// in the order posted.
//
// Threads: post() may be called from any thread. Each task runs on one of the queue's threads,
// which are started as work comes and end when the queue is empty.
//
// Closing (and destroying) the queue drops the tasks that have not started and never waits for
// the running ones: a task blocked on a tool or a dialog keeps its thread until it ends on its
// own, and that thread then ends without touching the queue's owner. Whatever a task uses must
// therefore be owned by the task (captured by value or shared), not borrowed from the owner.
class WorkQueue
{
public:
    explicit WorkQueue(int maxThreads);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void post(std::function<void()> task);
    // Drops the tasks not yet started; later posts are dropped too. Does not wait.
    void close();

private:
    struct State;
    static void drain(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
};
