#pragma once
// The runtime on which command calls run: worker threads taking tasks in the order they were
// posted, several at once. A task that blocks (a picker waiting for the user) holds one worker
// and no other. post() is safe from any thread; the destructor lets the queued tasks run, then
// joins the workers, and must not be called from a worker.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace commands {

class ThreadPool {
 public:
  // A fixed set of `threads` workers. REQUIRES: threads > 0.
  explicit ThreadPool(std::size_t threads);
  // Starts `threads` workers and adds one, up to `most`, whenever a task is posted while no
  // worker is free to take it; added workers stay until the pool is destroyed. Past `most`,
  // tasks wait for a worker as in a fixed pool. REQUIRES: 0 < most, threads <= most.
  ThreadPool(std::size_t threads, std::size_t most);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::move_only_function<void()> task);

  // Workers for a machine: the number of hardware threads, at least 4, so that a few blocking
  // calls never hold up the rest.
  static std::size_t default_threads();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::move_only_function<void()>> tasks_;
  bool stopping_ = false;
  // Workers waiting for a task.
  std::size_t idle_ = 0;
  std::size_t most_;
  std::vector<std::thread> workers_;
};

}  // namespace commands
