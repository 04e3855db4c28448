/*
 * Runs posted tasks on worker threads that share one queue, an idle count and a stop flag under a
 * single mutex.
 */
#include "commands/thread_pool.h"

#include <algorithm>

namespace commands {

ThreadPool::ThreadPool(std::size_t threads) : ThreadPool(threads, threads) {}

ThreadPool::ThreadPool(std::size_t threads, std::size_t most) : most_(most) {
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i)
    workers_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_)
    worker.join();
}

void ThreadPool::post(std::move_only_function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // A woken worker counts as idle until it retakes the mutex, but its task is still queued then
    // too, so the comparison stays right: two queued tasks and one idle worker give 2 > 1 and a
    // new thread.
    if (tasks_.size() > idle_ && workers_.size() < most_)
      workers_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
}

std::size_t ThreadPool::default_threads() {
  return std::max<std::size_t>(4, std::thread::hardware_concurrency());
}

void ThreadPool::work() {
  for (;;) {
    std::move_only_function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      --idle_;
      // The wait ends with an empty queue only when stopping, so remaining tasks are drained
      // first.
      if (tasks_.empty())
        return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace commands
