// The device's worker threads.
#include "platform/d3d8/WorkerPool.h"

#include <sched.h>

#include <cstdlib>

namespace d3d8 {

namespace {

// How long a thread watches for its signal before it sleeps: a few microseconds. Longer watches
// gain nothing on an idle machine and cost much when another program wants the processor.
constexpr int kSpins = 300;

// Watches `ready` for a while; whether it came true.
template <class Ready>
bool SpinUntil(Ready ready) {
  for (int k = 0; k < kSpins; ++k) {
    if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  return false;
}

}  // namespace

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
    running_.store(static_cast<int>(workers_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
  call(task, static_cast<int>(workers_.size()));
  const auto finished = [this] { return running_.load(std::memory_order_acquire) == 0; };
  if (SpinUntil(finished)) return;
  std::unique_lock lock(mutex_);
  done_.wait(lock, finished);
}

void WorkerPool::Work(int thread) {
  uint64_t seen = 0;
  for (;;) {
    const auto started = [&] { return generation_.load(std::memory_order_acquire) != seen; };
    Trampoline call;
    void* task;
    {
      if (!SpinUntil(started)) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || started(); });
      }
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      seen = generation_.load(std::memory_order_relaxed);
      call = call_;
      task = task_;
    }
    call(task, thread);
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Taken so that the caller cannot miss the signal between its test and its sleep.
      std::lock_guard lock(mutex_);
      done_.notify_one();
    }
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
