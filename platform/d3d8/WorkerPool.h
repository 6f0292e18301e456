// Threads that stay for the device's life and run one task together on request: the device
// spreads the drawing of a frame over them without starting a thread per frame.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace d3d8 {

class WorkerPool {
 public:
  // `threads` counts the caller, who takes part in every run: threads - 1 are started.
  explicit WorkerPool(int threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls task(Threads() - 1) on the caller and task(thread) on each worker that is ready to
  // join before the caller's call returns; returns when every call made has returned. A task
  // shares its work out as the threads come (a worker that wakes late finds none left), so the
  // caller never waits for a worker that has not started: on a virtual machine waking a sleeping
  // thread can take longer than drawing a small frame.
  template <class Task>
  void Run(Task& task) {
    Begin(task);
    Finish();
  }
  // The same in two steps, the caller free in between: Begin lets the workers start on the task
  // and returns at once; Finish makes the caller's call and waits as Run does. The task must live
  // until Finish returns; no other run may begin before.
  template <class Task>
  void Begin(Task& task) {
    BeginErased([](void* t, int thread) { (*static_cast<Task*>(t))(thread); }, &task);
  }
  void Finish();

  // The threads a device draws with by default: KELVO_THREADS when it holds a positive number,
  // else the processors this program may run on; one in the web build.
  static int DefaultThreads();

 private:
  using Trampoline = void (*)(void* task, int thread);
  void BeginErased(Trampoline call, void* task);
  void Work(int thread);
  // Enters the open run, if there is one: whether this worker joined it.
  bool Join();
  void Leave();

  std::vector<std::thread> workers_;
  // Frames come a fraction of a millisecond apart, about as long as a sleeping thread takes to
  // wake: so a thread waits for a while by watching these before it sleeps on the mutex.
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::atomic<uint64_t> generation_{0};  // counts runs; a worker tries to join each new one once
  // kOpen while workers may still join the current run, plus the number of workers in it.
  static constexpr int kOpen = 1 << 30;
  std::atomic<int> seats_{0};
  bool stopping_ = false;
  Trampoline call_ = nullptr;
  void* task_ = nullptr;
};

}  // namespace d3d8
