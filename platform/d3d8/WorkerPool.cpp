// The device's worker threads.
#include "platform/d3d8/WorkerPool.h"

#include <sched.h>

#include <cstdlib>

namespace d3d8 {

WorkerPool::WorkerPool(int threads) {
  workers_.reserve(static_cast<size_t>(threads > 1 ? threads - 1 : 0));
  for (int k = 0; k + 1 < threads; ++k) workers_.emplace_back([this, k] { Work(k); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::RunErased(Trampoline call, void* task) {
  {
    std::lock_guard lock(mutex_);
    call_ = call;
    task_ = task;
    running_ = static_cast<int>(workers_.size());
    ++generation_;
  }
  wake_.notify_all();
  call(task, static_cast<int>(workers_.size()));
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return running_ == 0; });
}

void WorkerPool::Work(int thread) {
  uint64_t seen = 0;
  for (;;) {
    Trampoline call;
    void* task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      call = call_;
      task = task_;
    }
    call(task, thread);
    std::lock_guard lock(mutex_);
    if (--running_ == 0) done_.notify_one();
  }
}

int WorkerPool::DefaultThreads() {
  if (const char* text = std::getenv("KELVO_THREADS")) {
    const int asked = std::atoi(text);
    if (asked > 0) return asked;
  }
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  return CPU_COUNT(&allowed) > 0 ? CPU_COUNT(&allowed) : 1;
}

}  // namespace d3d8
