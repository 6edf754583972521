/*
 * Shares numbered tasks between worker threads and the caller, which returns once all have
 * finished. The mutex guards the job, its counters and the stop flag, and is released while a task
 * runs. Calls to run() must not overlap, as they share one job slot.
 */
#include "platform/render/WorkerPool.h"

#include <algorithm>
#include <system_error>

namespace gz {

WorkerPool::WorkerPool(int threads) : size_(std::max(threads, 1)) {
    // A system that refuses more threads (a page without shared memory has none at all) gets the
    // ones that started; the calling thread always works too.
    for (int i = 1; i < size_; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;
        }
    }
    // Counts the caller too: four requested threads start three workers.
    size_ = static_cast<int>(workers_.size()) + 1;
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void WorkerPool::run(int tasks, const std::function<void(int)>& fn) {
    if (workers_.empty() || tasks <= 1) {
        for (int i = 0; i < tasks; ++i) fn(i);
        return;
    }
    std::unique_lock lock(mutex_);
    job_ = &fn;
    next_ = 0;
    total_ = pending_ = tasks;
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    while (next_ < total_) {
        int i = next_++;
        lock.unlock();
        fn(i);
        lock.lock();
        --pending_;
    }
    // Workers may still be inside a task here, and job_ points at the caller's function, so
    // returning earlier would leave them a dangling pointer.
    finished_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
    total_ = 0;
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || next_ < total_; });
        if (stopping_) return;
        // Claimed under the lock, so no index runs twice.
        int i = next_++;
        const std::function<void(int)>* fn = job_;
        lock.unlock();
        (*fn)(i);
        lock.lock();
        if (--pending_ == 0) finished_.notify_all();
    }
}

}  // namespace gz
