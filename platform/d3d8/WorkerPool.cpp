// The device's worker threads.
#include "platform/d3d8/WorkerPool.h"

#include <sched.h>

#include <chrono>
#include <cstdlib>

namespace d3d8 {

namespace {

// How a thread waits for its signal before it sleeps: a few microseconds of pause instructions,
// then yielding the processor to anything else that wants it, for about as long as a small frame
// takes. Frames come closer together than a sleeping thread takes to wake on a virtual machine;
// yielding keeps the watch cheap for another program on the same processor.
constexpr int kSpins = 300;
constexpr auto kYieldingWatch = std::chrono::microseconds(300);

// Watches `ready` for a while; whether it came true.
template <class Ready>
bool SpinUntil(Ready ready) {
  for (int k = 0; k < kSpins; ++k) {
    if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  const auto end = std::chrono::steady_clock::now() + kYieldingWatch;
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    sched_yield();
  }
  return ready();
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

void WorkerPool::BeginErased(Trampoline call, void* task) {
  {
    std::lock_guard lock(mutex_);
    call_ = call;
    task_ = task;
    generation_.fetch_add(1, std::memory_order_relaxed);
    seats_.store(kOpen, std::memory_order_release);
  }
  wake_.notify_all();
}

void WorkerPool::Finish() {
  call_(task_, static_cast<int>(workers_.size()));
  // Closed: a worker that comes now stays out; those inside are waited for.
  seats_.fetch_and(~kOpen, std::memory_order_acq_rel);
  const auto finished = [this] { return seats_.load(std::memory_order_acquire) == 0; };
  if (SpinUntil(finished)) return;
  std::unique_lock lock(mutex_);
  done_.wait(lock, finished);
}

bool WorkerPool::Join() {
  int seats = seats_.load(std::memory_order_relaxed);
  while (seats & kOpen) {
    if (seats_.compare_exchange_weak(seats, seats + 1, std::memory_order_acquire)) return true;
  }
  return false;
}

void WorkerPool::Leave() {
  if (seats_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // Taken so that the caller cannot miss the signal between its test and its sleep.
    std::lock_guard lock(mutex_);
    done_.notify_one();
  }
}

void WorkerPool::Work(int thread) {
  uint64_t seen = 0;
  for (;;) {
    const auto started = [&] { return generation_.load(std::memory_order_acquire) != seen; };
    if (!SpinUntil(started)) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || started(); });
      if (stopping_) return;
    }
    seen = generation_.load(std::memory_order_acquire);
    if (!Join()) continue;
    // Inside, the run cannot change: the caller waits for this worker before it starts another.
    seen = generation_.load(std::memory_order_relaxed);
    call_(task_, thread);
    Leave();
  }
}

int WorkerPool::DefaultThreads() {
#if defined(__EMSCRIPTEN__)
  return 1;  // a page runs the program on one thread, and the web build has no others
#else
  if (const char* text = std::getenv("KELVO_THREADS")) {
    const int asked = std::atoi(text);
    if (asked > 0) return asked;
  }
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  return CPU_COUNT(&allowed) > 0 ? CPU_COUNT(&allowed) : 1;
#endif
}

}  // namespace d3d8
