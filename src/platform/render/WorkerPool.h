#pragma once
// A small fixed pool that runs numbered tasks in parallel. The calling thread takes tasks too, so
// `threads` is the whole parallelism; tasks are handed out one at a time as threads free up.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gz {

class WorkerPool {
public:
    // 0 or 1: everything runs on the calling thread.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs fn(0) .. fn(tasks - 1) and returns when all have finished.
    void run(int tasks, const std::function<void(int)>& fn);
    int size() const { return size_; }

private:
    void work();

    int size_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    const std::function<void(int)>* job_ = nullptr;
    int next_ = 0, total_ = 0, pending_ = 0;
    bool stopping_ = false;
};

}  // namespace gz
